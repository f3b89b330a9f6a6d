// Loading a BMFont binary font with its TGA pages, and drawing text with it.
#include "engine/draw/bitmap_font.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/formats/little_endian.h"
#include "engine/formats/utf8.h"

namespace velkor {
namespace {

constexpr size_t kSignatureSize = 4;
constexpr size_t kBlockHeaderSize = 5;
constexpr size_t kCharRecordSize = 20;
constexpr size_t kMaxPageNameBytes = 4096;
// Code points beyond Unicode never reach the table: it is indexed by what
// Utf8NextCodepoint yields, and an id such as 0xFFFFFFFF must not size it.
constexpr uint32_t kLargestTableCodepoint = 0x10FFFF;
// What a font may ask of memory. The game's font is one 1024 x 512 page;
// these leave it room eightfold and more while keeping any font file, however
// small, from asking for gigabytes: pages of 16 MB at most, 128 MB in all,
// and glyphs (each a copy of its rectangle; characters drawn with the same
// rectangle share one) holding no more pixels in all than the pages, which
// BMFont fills with characters that do not overlap.
constexpr size_t kMaxPages = 8;
constexpr int32_t kMaxPageSide = 2048;

int16_t ReadS16(const uint8_t* bytes) { return static_cast<int16_t>(ReadLe16(bytes)); }

struct BlockRule {
  uint8_t type;
  int32_t min_size;
  const char* type_message;
  const char* small_message;
  const char* truncated_message;
};

constexpr BlockRule kInfoBlock = {1, 14, "Unexpected block type 1", "Info block is too small",
                                  "Info block is truncated"};
constexpr BlockRule kCommonBlock = {2, 15, "Unexpected block type 2", "Common block is too small",
                                    "Common block is truncated"};
constexpr BlockRule kPagesBlock = {3, 1, "Unexpected block type 3", "Pages block is too small",
                                   "Pages block is truncated"};
constexpr BlockRule kCharsBlock = {4, 20, "Unexpected block type 4", "Chars block is too small",
                                   "Chars block is truncated"};
constexpr BlockRule kKerningBlock = {5, 10, "Unexpected block type 5", "KerningPair block is too small",
                                     "KerningPair block is truncated"};

// A format error: the message, then the font file it was found in.
[[noreturn]] void FontError(const std::string& message, const char* file_name) {
  FatalError((message + ", file_name: ").c_str(), file_name);
}

// Checks the block that starts at `pos` against its rule and returns where
// its contents start; *size gets the contents' size. Fatal on a wrong type,
// a size below the minimum or a block that runs past the end of the file.
size_t OpenBlock(const std::vector<uint8_t>& file, size_t pos, const BlockRule& rule, size_t* size,
                 const char* file_name) {
  if (pos >= file.size()) FontError(rule.truncated_message, file_name);
  if (file[pos] != rule.type) FontError(rule.type_message, file_name);
  if (file.size() - pos < kBlockHeaderSize) FontError(rule.truncated_message, file_name);
  const int32_t block_size = static_cast<int32_t>(ReadLe32(&file[pos + 1]));
  if (block_size < rule.min_size) FontError(rule.small_message, file_name);
  const size_t contents = pos + kBlockHeaderSize;
  if (file.size() - contents < static_cast<size_t>(block_size)) FontError(rule.truncated_message, file_name);
  *size = static_cast<size_t>(block_size);
  return contents;
}

// A page image that did not load leaves its characters blank; the sprite
// loader's line names the image, this one says what it costs the text.
void LogMissingPage(const std::string& page_path, size_t characters, size_t all_characters, const char* file_name) {
  const std::string problem = FileOpenProblem(page_path.c_str());
  *LogStream() << "Error in BitmapFont::Load. The page image " << page_path << " could not be loaded"
               << (problem.empty() ? "" : ": " + problem) << ", so " << characters << " of the font's "
               << all_characters << " characters will be blank, file_name: " << file_name;
}

// Sprite::Load takes the first dot of the name it is given as the extension,
// so a dot in a folder of the font's path (/home/a.b/font.fnt) would refuse
// every page. A path whose first dot lies in its file name goes to the file
// form as it is; otherwise the bytes are read here and only the file name
// goes along for the extension check. A page that gives no bytes stays empty
// and is reported by LogMissingPage.
void LoadPage(const std::string& path, Sprite* page) {
  const size_t file_name_start = path.find_last_of("/\\") + 1;  // 0 without a folder
  if (path.find('.') >= file_name_start) {
    page->Load(path.c_str());
    return;
  }
  const std::vector<uint8_t> bytes = ReadFile(path.c_str(), true);
  if (bytes.empty()) return;
  page->Load(bytes.data(), bytes.size(), path.c_str() + file_name_start);
}

// A glyph's rectangle on its page, after clamping.
using RectangleKey = std::tuple<size_t, int32_t, int32_t, int32_t, int32_t>;

// Narrows the 64-bit layout positions for the sprite calls: 3000000000 becomes 2147483647 instead
// of wrapping to a negative position.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void BitmapFont::Load(const char* file_name) {
  glyph_table_.clear();
  glyphs_.clear();
  const std::vector<uint8_t> file = ReadFile(file_name, false);
  if (file.size() < kSignatureSize) FontError(kInfoBlock.truncated_message, file_name);

  size_t size = 0;
  size_t pos = OpenBlock(file, kSignatureSize, kInfoBlock, &size, file_name);
  outline_ = file[pos + 13];
  pos += size;

  pos = OpenBlock(file, pos, kCommonBlock, &size, file_name);
  const int32_t line_height = ReadLe16(&file[pos]);
  const int32_t base = ReadLe16(&file[pos + 2]);
  const size_t page_count = ReadLe16(&file[pos + 8]);
  base_ = base;
  below_base_ = line_height - base;
  line_height_ = line_height;
  pos += size;

  pos = OpenBlock(file, pos, kPagesBlock, &size, file_name);
  const size_t chars_pos = pos + size;
  if (page_count > kMaxPages) {
    FontError("Too many pages: " + std::to_string(page_count) + ", at most " + std::to_string(kMaxPages) +
                  " are read",
              file_name);
  }
  // Names are read by the page count, each after the previous one's NUL.
  std::string directory = file_name;
  directory.erase(directory.find_last_of("/\\") + 1);
  std::vector<Sprite> pages(page_count);
  std::vector<std::string> page_paths(page_count);
  size_t name_pos = pos;
  uint64_t page_pixels = 0;
  for (size_t i = 0; i < page_count; ++i) {
    const uint8_t* name = file.data() + name_pos;
    const void* nul = name_pos < file.size() ? std::memchr(name, 0, file.size() - name_pos) : nullptr;
    if (!nul) FontError(kPagesBlock.truncated_message, file_name);
    const size_t length = static_cast<const uint8_t*>(nul) - name;
    const std::string page_name(reinterpret_cast<const char*>(name), length);
    if (length >= kMaxPageNameBytes) FontError("File name is too long: " + page_name, file_name);
    page_paths[i] = directory + page_name;
    LoadPage(page_paths[i], &pages[i]);
    if (pages[i].Width() > kMaxPageSide || pages[i].Height() > kMaxPageSide) {
      FontError("Page image is too large: " + page_paths[i] + " is " + std::to_string(pages[i].Width()) + " x " +
                    std::to_string(pages[i].Height()) + ", at most " + std::to_string(kMaxPageSide) + " x " +
                    std::to_string(kMaxPageSide),
                file_name);
    }
    page_pixels += uint64_t(pages[i].Width()) * uint64_t(pages[i].Height());
    name_pos += length + 1;
  }

  pos = OpenBlock(file, chars_pos, kCharsBlock, &size, file_name);
  const size_t records = size / kCharRecordSize;
  std::vector<size_t> characters_on_page(pages.size(), 0);
  uint64_t glyph_pixels = 0;
  std::map<RectangleKey, Sprite> copies;
  for (size_t i = 0; i < records; ++i) {
    const uint8_t* record = &file[pos + i * kCharRecordSize];
    const uint32_t id = ReadLe32(record);
    const int32_t x = ReadLe16(record + 4);
    const int32_t y = ReadLe16(record + 6);
    const int32_t width = ReadLe16(record + 8);
    const int32_t height = ReadLe16(record + 10);
    const int32_t xoffset = ReadS16(record + 12);
    const int32_t yoffset = ReadS16(record + 14);
    const int32_t xadvance = ReadS16(record + 16);
    const size_t page_index = record[18];
    if (page_index >= pages.size()) FontError("Chars block refers to a missing page", file_name);
    ++characters_on_page[page_index];
    const Sprite& page = pages[page_index];
    // BMFont counts rows from the top of the page, sprites from the bottom.
    Sprite rectangle;
    rectangle.Reference(page, x, page.Height() - y - height, width, height);
    // The copy of a rectangle is the same pixels whichever character uses
    // it, and nothing draws into a glyph: characters share it.
    const RectangleKey key{page_index, rectangle.offset_x_, rectangle.offset_y_, rectangle.Width(),
                           rectangle.Height()};
    Glyph glyph{id, xadvance, {}};
    if (const auto copy = copies.find(key); copy != copies.end()) {
      glyph.sprite = copy->second;
    } else {
      // Checked before the copy is made: a record may claim a whole page.
      glyph_pixels += uint64_t(rectangle.Width()) * uint64_t(rectangle.Height());
      if (glyph_pixels > page_pixels) {
        FontError("Chars block's glyphs hold more pixels than its pages: " + std::to_string(glyph_pixels) + " > " +
                      std::to_string(page_pixels) + " by character " + std::to_string(i + 1) + " of " +
                      std::to_string(records),
                  file_name);
      }
      glyph.sprite.Clone(rectangle);
      glyph.sprite.ComputeRowSpans();
      copies.emplace(key, glyph.sprite);
    }
    glyph.sprite.SetPivot(-xoffset, yoffset - base_ + height);
    glyphs_.push_back(std::move(glyph));
  }
  pos += size;

  if (pos < file.size()) OpenBlock(file, pos, kKerningBlock, &size, file_name);  // checked, not read

  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].HasStorage()) LogMissingPage(page_paths[i], characters_on_page[i], records, file_name);
  }

  uint32_t largest = 0;
  bool any = false;
  for (const Glyph& glyph : glyphs_) {
    if (glyph.codepoint > kLargestTableCodepoint) continue;
    largest = std::max(largest, glyph.codepoint);
    any = true;
  }
  glyph_table_.assign(any ? size_t{largest} + 1 : 0, nullptr);
  for (const Glyph& glyph : glyphs_) {
    if (glyph.codepoint <= kLargestTableCodepoint) glyph_table_[glyph.codepoint] = &glyph;
  }
}

// Line breaks are only counted when met and take effect at the next glyph, so trailing breaks add
// nothing to the height. The first line is owed in the same way: the pen drops one line height
// before the first glyph, and y therefore lies one line above the first baseline. Without
// to_sprite the walk only measures.
TextSize BitmapFont::Layout(const Sprite* to_sprite, const char* text, int64_t x, int64_t y, BlendMode mode,
                            SampleFilter filter, Rgba colour, std::span<const Rgba> palette) const {
  int64_t pen_x = x + outline_;
  int64_t pen_y = y;
  int64_t line_width = 0;
  int64_t max_width = 0;
  int64_t lines = 0;
  int64_t pending = 1;  // line breaks owed before the next glyph; the first line is one
  bool in_break = false;
  uint32_t break_char = 0;
  size_t palette_index = 0;
  const Glyph* previous = nullptr;

  const char* cursor = text ? text : "";
  for (uint32_t cp = Utf8NextCodepoint(&cursor); cp != 0; cp = Utf8NextCodepoint(&cursor)) {
    if (cp == 10 || cp == 13) {
      // CR LF CR LF counts as two breaks, since each LF is absorbed by the CR before it; LF LF
      // also counts as two, because equal characters never pair up.
      if (in_break && cp != break_char) {
        in_break = false;  // second half of CR LF or LF CR
        continue;
      }
      ++pending;
      if (!in_break) {
        break_char = cp;
        in_break = true;
      }
      continue;
    }
    in_break = false;
    if (cp >= 1 && cp <= 8) {
      palette_index = cp < palette.size() ? cp : 0;
      continue;
    }
    // A character without a glyph takes no width and leaves owed line breaks pending.
    if (cp >= glyph_table_.size() || !glyph_table_[cp]) continue;
    const Glyph& glyph = *glyph_table_[cp];
    if (pending > 0) {
      // The line ends at its last glyph's pixels, not at its advance: two glyphs advancing 10, the
      // last 8 wide, measure 10 + 10 + 8 - 10 = 18.
      if (previous) line_width += previous->sprite.Width() - previous->advance;
      max_width = std::max(max_width, line_width);
      line_width = 0;
      pen_x = x + outline_;
      lines += pending;
      pen_y -= int64_t{line_height_} * pending;
      pending = 0;
    }
    previous = &glyph;
    line_width += glyph.advance;
    if (to_sprite) {
      const Rgba glyph_colour = palette.empty() ? colour : palette[palette_index];
      glyph.sprite.Draw(*to_sprite, Saturate(pen_x), Saturate(pen_y), mode, filter, glyph_colour);
      pen_x += glyph.advance;
    }
  }
  // The last line has no following glyph to close it, so its correction is made here.
  if (previous) line_width += previous->sprite.Width() - previous->advance;
  const int64_t width = std::max(max_width, line_width);
  // Two lines of height 40 with outline 2 give 84. Null text or text without glyphs gives just the
  // outline margin.
  return {Saturate(width + 2 * int64_t{outline_}), Saturate(int64_t{line_height_} * lines + 2 * int64_t{outline_})};
}

void BitmapFont::Draw(Sprite to_sprite, const char* text, int32_t x, int32_t y, TextAnchor anchor,
                      BlendMode mode, SampleFilter filter, Rgba colour, std::span<const Rgba> palette) const {
  int64_t pen_y = y;
  if (anchor == kAnchorTop) {
    // Layout's first drop cancels line_height_, which puts the first baseline at y - base_ -
    // outline_: y 100, base 30 and outline 2 give 68.
    pen_y += int64_t{line_height_} - base_ - outline_;
  } else if (anchor == kAnchorFirstBaseline) {
    pen_y += line_height_;
  } else {
    // These anchors count from the end of the text, so it has to be measured in a pass of its own
    // before it is drawn.
    const int64_t height = EvaluateSize(text).height;
    if (anchor == kAnchorBottom) pen_y += int64_t{line_height_} - base_ - outline_ + height;
    if (anchor == kAnchorLastBaseline) pen_y += height;
  }
  Layout(&to_sprite, text, x, pen_y, mode, filter, colour, palette);
}

TextSize BitmapFont::EvaluateSize(const char* text) const {
  return Layout(nullptr, text, 0, 0, kBlendAlpha, kSampleNearest, Rgba(), {});
}

BitmapFont& SystemFont() {
  static BitmapFont* const font = new BitmapFont();  // lives as long as the process
  return *font;
}

uint32_t Utf8NextCodepoint(const char** cursor) {
  for (;;) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*cursor);
    const uint8_t lead = bytes[0];
    if (lead == 0) return 0;
    if (lead < 0x80) {
      ++*cursor;
      return lead;
    }
    const int length = Utf8SequenceLength(lead);
    const int continuation = length > 1 ? length - 1 : 0;
    uint32_t cp = Utf8LeadBits(lead, length);
    bool complete = continuation > 0;
    // Stops at the first byte that is not a continuation, a NUL included.
    for (int i = 1; complete && i <= continuation; ++i) {
      if (!IsUtf8Continuation(bytes[i])) {
        complete = false;
      } else {
        cp = cp << 6 | (bytes[i] & 0x3F);
      }
    }
    if (complete) {
      *cursor += continuation + 1;
      return cp;
    }
    ++*cursor;  // skip the stray byte alone
  }
}

}  // namespace velkor
