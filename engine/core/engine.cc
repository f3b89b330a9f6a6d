// The engine object: its creation, the clock and generators, the arguments,
// and UTF-16 texts as UTF-8.
#include "engine/core/engine.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/formats/utf8.h"

namespace velkor {

namespace {

// Drawing code fills a CPU backbuffer and a GPU render target of the same size, and ShowFrame puts
// both on the window: Draw2d uploads the backbuffer, draws it on a letterboxed quad, draws the
// render target over it with the same quad, and ends in Swap. All of them reach their state
// through CurrentEngine, which creates the object on first use, but the surfaces and shader
// programs exist only after InitEngine, so that has to run before the first frame. Window size and
// backbuffer size are separate: Swap updates the first, ResizeScreen the second, and Draw2d
// reconciles the two.
Engine* g_engine = nullptr;

// One code point at a time from NUL-terminated UTF-16. A unit reading 0xFFFE
// flips the byte order for the rest of the text and stands for U+FEFF;
// unpaired surrogates are dropped.
template <class Sink>
void DecodeUtf16(const char16_t* text, Sink&& sink) {
  // Local to each call, so a second pass over the same text starts in the same byte order and
  // decodes identically.
  bool swapped = false;
  auto read = [&](const char16_t* at) -> uint32_t {
    const uint32_t unit = *at;
    return swapped ? ((unit & 0xFFu) << 8 | unit >> 8) : unit;
  };
  // The terminator can be tested on the raw unit, as zero is zero in either byte order.
  for (const char16_t* at = text; *at != 0; ++at) {
    const uint32_t unit = read(at);
    // Once swapped, a raw 0xFEFF reads as 0xFFFE and flips the order back. A mark already in
    // native order reads as 0xFEFF and goes out below like other characters, so marks are kept in
    // the output.
    if (unit == 0xFFFE) {
      swapped = !swapped;
      sink(0xFEFFu);
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate as the last unit has no partner and ends the text.
      if (at[1] == 0) break;
      const uint32_t next = read(at + 1);
      // The unit is consumed only as the second half of a pair; otherwise the loop meets it next
      // and decodes it on its own. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      if (next >= 0xDC00 && next <= 0xDFFF) {
        sink(0x10000u + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++at;
      }
    } else if (unit < 0xDC00 || unit > 0xDFFF) {
      sink(unit);
    }
  }
}

}  // namespace

Engine* CurrentEngine() {
  if (g_engine != nullptr) return g_engine;
  ResetKeyTable();
  Log("\r\nStarting the engine.");
  g_engine = new Engine();
  return g_engine;
}

void StoreArguments(Engine* engine, const std::vector<std::string>& arguments) {
  engine->arguments_ = arguments;
  engine->argument_pointers_.clear();
  for (std::string& argument : engine->arguments_) engine->argument_pointers_.push_back(argument.data());
}

void SetArguments(Engine* engine, int count, const char16_t* const* arguments) {
  std::vector<std::string> utf8;
  for (int i = 0; i < count; ++i) utf8.push_back(Utf16ToUtf8(arguments[i]));
  StoreArguments(engine, utf8);
}

std::string Utf16ToUtf8(const char16_t* text) {
  if (text == nullptr) return {};
  size_t length = 0;
  // The first pass only adds up byte lengths and the second writes into a string of exactly that
  // size. Both must use the same decoder, or the write would run past the end or leave padding.
  DecodeUtf16(text, [&](uint32_t c) { length += static_cast<size_t>(Utf8Length(c)); });
  std::string result(length, '\0');
  char* out = result.data();
  DecodeUtf16(text, [&](uint32_t c) { out = EncodeUtf8(c, out); });
  return result;
}

void StartClockAndRandom(Engine* engine) {
  const int64_t now = SteadyClockNanoseconds();
  InitTime(engine->time_, now);
  SeedRandom(engine->random_, now);
}

// Not a pure read: it updates the engine's TimeState, which is how the result is kept from running
// backwards.
double GetTime() { return GetTime(CurrentEngine()->time_); }

// Draws from the one generator state seeded in InitEngine, so each caller advances the sequence
// for the others.
int64_t GetRandom(int64_t min, int64_t max) { return GetRandom(CurrentEngine()->random_, min, max); }

}  // namespace velkor
