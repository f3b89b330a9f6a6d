// BitmapFont::Load on an arbitrary .fnt with arbitrary page images, then
// measuring and drawing text with the result. Input: a 2-byte little-endian
// length n, n bytes of .fnt, then the bytes of the page images "p.tga" and
// "q.tga" (the same bytes for both); the last bytes also serve as text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/bitmap_font.h"
#include "fuzz/support/fuzz_host.h"

namespace {

constexpr uint64_t kMaxFuzzedPixels = uint64_t{1} << 16;

void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A private directory for the files of this process under TMPDIR. libFuzzer
// may end the process without running atexit handlers, so the smoke script
// points TMPDIR at a directory it removes itself.
const std::filesystem::path& WorkDirectory() {
  static const std::filesystem::path directory = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("velkor_fuzz_font_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(WorkDirectory()); });
    return path;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velkor;
  if (size < 2) return 0;
  const size_t fnt_size = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const uint8_t* fnt = data + 2;
  const uint8_t* page = fnt + fnt_size;
  const size_t page_size = size - 2 - fnt_size;
  if (page_size >= 16) {
    const uint64_t width = page[12] | page[13] << 8;
    const uint64_t height = page[14] | page[15] << 8;
    if (width * height > kMaxFuzzedPixels) return 0;
  }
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
