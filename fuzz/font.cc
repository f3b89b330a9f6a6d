// BitmapFont::Load on an arbitrary .fnt with arbitrary page images, then
// measuring and drawing text with the result. Input: a 2-byte little-endian
// length n, n bytes of .fnt, then the bytes of the page images "p.tga" and
// "q.tga" (the same bytes for both); the last bytes also serve as text.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/draw/bitmap_font.h"
#include "fuzz/support/fuzz_host.h"

namespace {

constexpr char kDirectoryPrefix[] = "velkor_fuzz_font_";

void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Where the directories of these runs go: TMPDIR when set (the smoke script
// sets and removes one), else memory (a disk flushes a file that is cut and
// rewritten, which made each input cost milliseconds), else the temp folder.
std::filesystem::path BaseDirectory() {
  std::error_code error;
  if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// libFuzzer ends the process without atexit handlers on a crash, a timeout or
// an interrupt: directories of runs that no longer exist are removed here.
void RemoveDirectoriesOfEndedRuns(const std::filesystem::path& base) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kDirectoryPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + sizeof kDirectoryPrefix - 1, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
}

// A private directory for the files of this process, removed when it exits.
// Never destroyed, so that the exit handler still has the path.
const std::filesystem::path& WorkDirectory() {
  static const std::filesystem::path* directory = [] {
    const std::filesystem::path base = BaseDirectory();
    RemoveDirectoriesOfEndedRuns(base);
    auto* path = new std::filesystem::path(base / (kDirectoryPrefix + std::to_string(getpid())));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(WorkDirectory(), error);
    });
    return path;
  }();
  return *directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velkor;
  if (size < 2) return 0;
  const size_t fnt_size = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const uint8_t* fnt = data + 2;
  const uint8_t* page = fnt + fnt_size;
  const size_t page_size = size - 2 - fnt_size;
  const std::filesystem::path& directory = WorkDirectory();
  WriteBytes(directory / "f.fnt", fnt, fnt_size);
  WriteBytes(directory / "p.tga", page, page_size);
  WriteBytes(directory / "q.tga", page, page_size);

  BitmapFont font;
  const std::string path = (directory / "f.fnt").string();
  if (!fuzz::RunUntilFatal([&] { font.Load(path.c_str()); })) return 0;

  std::string tail(reinterpret_cast<const char*>(page + page_size - std::min<size_t>(page_size, 48)),
                   std::min<size_t>(page_size, 48));
  const std::string texts[] = {"AB\nC\r\n\x01xyz\xD0\xAF", tail};
  const Rgba palette[] = {Rgba::FromWord(0xFFFFFFFF), Rgba::FromWord(0x80808080)};
  Sprite target;
  target.Create(80, 60);
  for (const std::string& text : texts) {
    font.EvaluateSize(text.c_str());
    for (int anchor = kAnchorBottom; anchor <= kAnchorTop; ++anchor) {
      font.Draw(target, text.c_str(), 3, 30, static_cast<TextAnchor>(anchor), kBlendAlpha, kSampleNearest,
                Rgba::FromWord(0xFFFFFFFF), palette);
    }
    font.Draw(target, text.c_str(), -5, 10, kAnchorTop, kBlendTint, kSampleBilinear, Rgba::FromWord(0xFF00FFFF),
              {});
  }
  return 0;
}
