/*
 * Builds in code the assets a whole game loads: tones as WAV and Ogg Vorbis, level images from a
 * floor function, and a bitmap font. MakeTestPackEntries gathers the sounds and images under the
 * names the game asks for, and EncodePack turns them into the bytes of a pack. The font is written
 * separately by WriteTestFont, as loose files in a data directory.
 */
#include "whole/test_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "engine/formats/bmfont_format.h"
#include "engine/formats/ogg_vorbis_encoder.h"
#include "engine/formats/pack_format.h"
#include "engine/formats/tga_format.h"
#include "engine/formats/utf8.h"
#include "engine/formats/wav_format.h"
#include "game/screen_texts.h"

namespace nevrin::testing {
namespace {

std::vector<float> Tone(double seconds, double frequency) {
  // A fraction of a frame is dropped; 0.5 s gives 22050 samples.
  const size_t frames = static_cast<size_t>(seconds * 44100);
  std::vector<float> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / 44100.0));
  return samples;
}

}  // namespace

Bytes MakeWav(double seconds, double frequency) {
  const std::vector<float> tone = Tone(seconds, frequency);
  std::vector<int16_t> samples;
  samples.reserve(tone.size());
  // The tone peaks at 0.3, so samples stay within about 9830 either way, well inside the 16-bit
  // range.
  for (float sample : tone) samples.push_back(static_cast<int16_t>(sample * 32767));
  return velkor::EncodeWav16(samples.data(), samples.size(), 1, 44100);
}

Bytes MakeOgg(double seconds, double frequency) {
  const std::vector<float> tone = Tone(seconds, frequency);
  Bytes out = velkor::EncodeOggVorbis({tone.data()}, tone.size(), {1, 44100, 0.1f, 1, nullptr});
  // Empty output is how the encoder's failure shows here; throwing stops the set-up instead of
  // packing a sound with no data.
  if (out.empty()) throw std::runtime_error("vorbis_encode_init_vbr");
  return out;
}

Bytes MakeGreyTga(int32_t width, int32_t height, bool (*floor)(int32_t, int32_t)) {
  Bytes out;
  // RLE grey-scale, 8 bits, bottom row first.
  velkor::AppendTgaHeader(out, {.image_type = 11,
                                .width = static_cast<uint16_t>(width),
                                .height = static_cast<uint16_t>(height),
                                .bits_per_pixel = 8,
                                .descriptor = 0});
  // Each packet is a byte with the top bit set and the run length minus one in the low seven bits,
  // then the grey value to repeat. Seven bits limit a run to 128 cells, and a run also ends with
  // its row. A row of 300 floor cells becomes runs of 128, 128 and 44: FF FF, FF FF, AB FF.
  for (int32_t row = 0; row < height; ++row) {
    int32_t column = 0;
    while (column < width) {
      const bool value = floor(column, row);
      int32_t run = 1;
      while (run < 128 && column + run < width && floor(column + run, row) == value) ++run;
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.push_back(value ? 255 : 0);
      column += run;
    }
  }
  return out;
}

bool IsTestLevelFloor(int32_t column, int32_t row) {
  // The room holds the start, the first monster and target B; the corridor
  // runs from its right end down to target A.
  const bool room = column >= 1350 && column <= 1775 && row >= 1500 && row <= 1690;
  // Ends at row 1499, where the room's first row takes over, and its columns lie within the
  // room's, so the two join without a gap.
  const bool corridor = column >= 1740 && column <= 1775 && row >= 640 && row < 1500;
  return room || corridor;
}

// The same journey through passages 9 cells wide. Both side passages include rows 1600 to 1608 of
// the one along the start, so they overlap it and the floor stays connected; moving one rectangle
// means checking that overlap again.
bool IsCorridorLevelFloor(int32_t column, int32_t row) {
  const bool along_start = column >= 1390 && column <= 1780 && row >= 1600 && row <= 1608;
  const bool down_to_a = column >= 1752 && column <= 1760 && row >= 650 && row <= 1608;
  const bool up_to_b = column >= 1623 && column <= 1631 && row >= 1600 && row <= 1635;
  return along_start || down_to_a || up_to_b;
}

std::vector<std::pair<std::string, Bytes>> MakeTestPackEntries(bool corridors) {
  std::vector<std::pair<std::string, Bytes>> entries;
  entries.emplace_back("data/music.ogg", MakeOgg(3.0, 220));
  entries.emplace_back("data/headphones.tga", MakeGreyTga(40, 30, [](int32_t, int32_t) { return true; }));
  entries.emplace_back("data/intro.ogg", MakeOgg(1.0, 330));
  entries.emplace_back("data/push_1.wav", MakeWav(0.05, 1000));
  entries.emplace_back("data/push_2.wav", MakeWav(0.05, 1200));
  entries.emplace_back("data/level.tga", MakeGreyTga(kTestLevelWidth, kTestLevelHeight, corridors ? IsCorridorLevelFloor : IsTestLevelFloor));
  // Each pattern takes exactly one %d, filled with 0 to count - 1, so a count of 25 ends at number
  // 24. The counts have to match the numbers the game loads.
  struct Bank {
    const char* pattern;
    int count;
    double seconds;
  } banks[] = {
      {"data/concrete_walk_%d.wav", 25, 0.1}, {"data/wet_walk_%d.wav", 25, 0.1},
      {"data/shallow_walk_%d.wav", 25, 0.1},  {"data/deep_walk_%d.wav", 25, 0.1},
      {"data/shot_%d.wav", 3, 0.2},           {"data/casing_%d.wav", 6, 0.1},
      {"data/casing_water_%d.wav", 3, 0.1},   {"data/monster_0_death_%d.wav", 6, 0.3},
      {"data/monster_0_%d.wav", 4, 0.8},      {"data/zavize_h_%d.wav", 12, 0.3},
      {"data/zavize_d_%d_1.wav", 31, 0.3},    {"data/zavize_stop_%d.wav", 3, 0.3},
      {"data/ambient_%d.wav", 7, 1.5},
  };
  for (const Bank& bank : banks) {
    for (int i = 0; i < bank.count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, bank.pattern, i);
      // The pitch rises by 40 Hz with the number, which keeps the sounds of one bank distinct:
      // number 0 is 200 Hz, number 5 is 400 Hz.
      entries.emplace_back(name, MakeWav(bank.seconds, 200 + 40 * i));
    }
  }
  // Quest voice 3 is long enough to be skipped with Enter.
  const double quest_seconds[8] = {0.5, 1.0, 1.0, 6.0, 1.0, 1.0, 1.0, 1.0};
  for (int i = 0; i < 8; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data/nevrin_quest_%d.ogg", i);
    entries.emplace_back(name, MakeOgg(quest_seconds[i], 300 + 50 * i));
  }
  return entries;
}

Bytes EncodePack(const std::vector<std::pair<std::string, Bytes>>& entries) { return velkor::EncodePack(entries); }

// Creates the parent directories first, since opening a file for writing doesn't make them; a file
// already there is replaced.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteTestFont(const std::filesystem::path& directory) {
  // Every character of the screens is a 10 x 16 white box on one page.
  std::vector<uint32_t> codepoints;
  // Decodes each text from UTF-8 and collects every code point once. The bytes C3 A9 give lead
  // bits 3, then 3 << 6 | 0x29 = 0xE9. Testing *p inside the sequence keeps a cut-off character
  // from carrying the pointer past the terminating zero. Space and control characters are left out
  // here.
  for (const char* text : kAllScreenTexts) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
      const int length = velkor::Utf8SequenceLength(*p);
      uint32_t cp = velkor::Utf8LeadBits(*p++, length);
      for (int i = 1; i < length && *p; ++i) cp = cp << 6 | (*p++ & 0x3F);
      if (cp > 32 && std::find(codepoints.begin(), codepoints.end(), cp) == codepoints.end()) codepoints.push_back(cp);
    }
  }
  const std::string page = "test_font_0.tga";
  velkor::BmFont font{.face_name = "test",
                      .font_size = 16,
                      .line_height = 20,
                      .base = 16,
                      .page_width = 16,
                      .page_height = 16,
                      .pages = {page}};
  // Space is added by hand because the loop skips it: it draws nothing but still advances 12
  // pixels, so words stay apart.
  codepoints.push_back(' ');
  for (uint32_t cp : codepoints) {
    const bool blank = cp == ' ';
    // No position on the page is set, so all the boxes share one area; the advance of 12 leaves 2
    // pixels between boxes 10 wide.
    font.chars.push_back({.id = cp,
                          .width = static_cast<uint16_t>(blank ? 0 : 10),
                          .height = static_cast<uint16_t>(blank ? 0 : 16),
                          .xadvance = 12});
  }
  WriteFile(directory / "data" / "velkor_one_bmf.fnt", velkor::EncodeBmFont(font));
  // Four bytes of 0xFF per pixel, opaque white. The page is saved under the name the font lists,
  // beside the .fnt file.
  const std::vector<uint8_t> white(16 * 16 * 4, 0xFF);
  const Bytes tga = velkor::EncodeTga32(16, 16, white.data());
  WriteFile(directory / "data" / page, tga);
}

}  // namespace nevrin::testing
