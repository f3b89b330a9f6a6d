// The headless host's input scripts: parsing them and playing their keys by frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "engine/core/file_io.h"
#include "engine/hosts/headless/headless_host.h"
#include "engine/core/keys.h"

namespace velkor::headless {
namespace {

// Turns input scripts into key events stamped with frame numbers, and looks up key names and
// quotes text for messages. ReadInputScript loads the file and passes its text to
// ParseInputScript, which checks each line word by word and expands tap and hold into a press and
// a release. Events stay in script order; RunHeadless sorts them by frame in a multimap. The name
// table is built once, at the first KeyCodeByName, with lower-case names only, so lookups must go
// through Lower.
std::unordered_map<std::string, int32_t> BuildKeyNames() {
  std::unordered_map<std::string, int32_t> names = {
      {"up", kKeyUp},         {"down", kKeyDown},     {"left", kKeyLeft},
      {"right", kKeyRight},   {"space", kKeySpace},   {"enter", kKeyEnter},
      {"return", kKeyEnter},  {"escape", kKeyEscape}, {"esc", kKeyEscape},
      {"tab", kKeyTab},       {"backspace", kKeyBackspace},
  };
  // These loops need the codes for letters, digits and function keys to be consecutive in each
  // group.
  for (int i = 0; i < 26; ++i) names[std::string(1, static_cast<char>('a' + i))] = kKeyA + i;
  for (int i = 0; i < 10; ++i) names[std::string(1, static_cast<char>('0' + i))] = kKey0 + i;
  for (int i = 0; i < 12; ++i) names["f" + std::to_string(i + 1)] = kKeyF1 + i;
  return names;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ParseCount(const std::string& word, int64_t& value) {
  // At most 18 digits always fit in 64 bits, so strtoll can't overflow, and neither can the sum of
  // two such numbers that hold makes.
  if (word.empty() || word.size() > 18) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  value = std::strtoll(word.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::string QuotedForMessage(const std::string& text) {
  constexpr size_t kShownBytes = 40;
  std::string quoted = "\"";
  // The limit counts bytes of the input, not of the result: an escaped byte takes four characters.
  for (size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
    // Unsigned, so that a byte such as 0xE9 prints as \xE9 and not as a sign-extended negative
    // number.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Escaping the backslash too keeps a typed \x41 apart from an escaped byte.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  if (text.size() > kShownBytes) quoted += "...";
  quoted += '"';
  if (text.size() > kShownBytes) quoted += " (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

int32_t KeyCodeByName(const std::string& name) {
  static const std::unordered_map<std::string, int32_t> names = BuildKeyNames();
  auto it = names.find(Lower(name));
  return it == names.end() ? -1 : it->second;
}

bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  // Collected apart, so that an error on a later line leaves the caller's `events` untouched.
  std::vector<ScriptEvent> parsed;
  while (std::getline(lines, line)) {
    ++line_number;
    // A NUL would hide the rest of the line from every message about it.
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) {
      error = "Error in the input script, line " + std::to_string(line_number) + ": a NUL byte at column " +
              std::to_string(nul + 1);
      return false;
    }
    // Cut after the NUL check, so a NUL inside a comment is an error as well.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank and comment-only lines are skipped but still counted, so messages name the line as an
    // editor shows it.
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "Error in the input script, line " + std::to_string(line_number) + ": " + why;
      return false;
    };
    int64_t frame = 0;
    if (!ParseCount(w[0], frame)) return fail("the frame number " + QuotedForMessage(w[0]) + " is not a number");
    // Must come before w[1] and w[2] are read.
    if (w.size() < 3) return fail("expected <frame> down|up|hold|tap <key>");
    const std::string action = Lower(w[1]);
    const int32_t key = KeyCodeByName(w[2]);
    if (key < 0) return fail("unknown key " + QuotedForMessage(w[2]));
    if (action == "down" || action == "up") {
      if (w.size() != 3) return fail("too many words");
      parsed.push_back({frame, {key, action == "down"}});
    } else if (action == "tap") {
      if (w.size() != 3) return fail("too many words");
      parsed.push_back({frame, {key, true}});
      parsed.push_back({frame + 1, {key, false}});
    } else if (action == "hold") {
      int64_t count = 0;
      // The size is tested first, so w[3] is read only when it exists. A count of 0 would put
      // press and release on the same frame.
      if (w.size() != 4 || !ParseCount(w[3], count) || count < 1) return fail("hold needs a frame count of 1 or more");
      parsed.push_back({frame, {key, true}});
      // "10 hold Space 5" presses at frame 10 and releases at 15; a count of 1 equals a tap.
      parsed.push_back({frame + count, {key, false}});
    } else {
      return fail("unknown action " + QuotedForMessage(w[1]));
    }
  }
  events.insert(events.end(), parsed.begin(), parsed.end());
  return true;
}

bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
  const std::string problem = FileOpenProblem(path.c_str());
  if (!problem.empty()) {
    error = "Can't open the input script, file_name: " + path + ": " + problem;
    return false;
  }
  // Binary mode keeps the bytes as stored; a carriage return at a line's end later drops out as
  // white space between words.
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ParseInputScript(text, events, error);
}

}  // namespace velkor::headless
