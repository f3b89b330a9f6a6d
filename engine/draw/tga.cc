// Truevision TGA decoding into 32-bit pixels.
#include "engine/draw/tga.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/formats/little_endian.h"

namespace velkor {
namespace {

// The fields are read at fixed offsets up to data[17], so this many bytes must exist before any of
// them is touched.
constexpr uint64_t kHeaderSize = 18;

// How the bytes of one pixel (stream bytes, or a palette entry) become a colour.
struct PixelFormat {
  bool grey = false;           // grey-scale image: the first stream byte is the level
  uint32_t source_bytes = 0;   // bytes per source pixel (palette entry or stream pixel)
  // Lets the top bit of a 2-byte pixel or the fourth byte of a 4-byte pixel count as alpha;
  // without it the pixel is opaque.
  bool has_alpha = false;
};

// Colour bytes are stored blue, green, red. The caller must have checked that the pixel's bytes
// lie inside the data.
Rgba DecodePixel(const PixelFormat& format, const uint8_t* q) {
  if (format.grey || format.source_bytes == 1) return {q[0], q[0], q[0], 255};
  if (format.source_bytes == 2) {
    const uint32_t lo = q[0];
    const uint32_t hi = q[1];
    const uint32_t r5 = (hi >> 2) & 31;
    // Green straddles the two bytes: its upper two bits are the lowest of hi, its lower three the
    // highest of lo.
    const uint32_t g5 = ((hi & 3) << 3) | (lo >> 5);
    const uint32_t b5 = lo & 31;
    // Repeating the top bits at the bottom stretches 5 bits over the full range: 31 becomes 248 |
    // 7 = 255, and 0 stays 0.
    auto widen = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    const uint8_t alpha = !format.has_alpha ? 255 : (hi & 0x80) ? 255 : 0;
    return {widen(r5), widen(g5), widen(b5), alpha};
  }
  const uint8_t alpha = (format.has_alpha && format.source_bytes >= 4) ? q[3] : 255;
  return {q[2], q[1], q[0], alpha};
}

std::shared_ptr<SpriteInstance> Fail(const char* message) {
  Log(message);
  return nullptr;
}

// The counterpart of Fail for the pixel walk, which reports through a bool instead of a pointer.
bool Stop(const char* message) {
  Log(message);
  return false;
}

}  // namespace

std::shared_ptr<SpriteInstance> LoadTga(const uint8_t* data, uint64_t size, Point* pivot) {
  if (pivot) *pivot = {};
  // Null data then fails the size check below like an empty file.
  if (!data) size = 0;
  if (size < kHeaderSize) {
    *LogStream() << "Error in LoadTga, size: " << size << " < sizeof(TgaHeader): " << kHeaderSize
                 << " is too small.";
    return nullptr;
  }
  const uint32_t id_length = data[0];
  const uint32_t color_map_type = data[1];
  const uint32_t image_type = data[2];
  const uint32_t color_map_first = ReadLe16(data + 3);
  const uint32_t color_map_length = ReadLe16(data + 5);
  const uint32_t color_map_entry_bits = data[7];
  // The origin is signed: stored bytes FF FF mean -1.
  const int16_t x_origin = static_cast<int16_t>(ReadLe16(data + 8));
  const int16_t y_origin = static_cast<int16_t>(ReadLe16(data + 10));
  const uint32_t xres = ReadLe16(data + 12);
  const uint32_t yres = ReadLe16(data + 14);
  const uint32_t bpp = data[16];
  const bool top_down = (data[17] & 0x20) != 0;

  if (xres < 2) {
    *LogStream() << "Error in LoadTga, tga.xres: " << xres << " < 2 is too small.";
    return nullptr;
  }
  if (yres < 2) {
    *LogStream() << "Error in LoadTga, tga.yres: " << yres << " < 2 is too small.";
    return nullptr;
  }
  if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) {
    *LogStream() << "Error in LoadTga, tga.bpp: " << bpp << " is unsupported.";
    return nullptr;
  }
  // Rounded up to whole bytes, so a 15-bit entry takes 2.
  const uint64_t entry_bytes = (color_map_entry_bits + 7) >> 3;
  const uint64_t palette_offset = kHeaderSize + id_length;
  const uint64_t data_offset = palette_offset + color_map_length * entry_bytes;
  // This also proves the whole palette is present, so decode needs to check only the index. The
  // palette is skipped even when the image is not colour-mapped.
  if (size < data_offset) return Fail("Error in LoadTga, size is too small.");
  // 16383 x 16383 x 4 is 1073610756 and passes; 16384 x 16384 x 4 is exactly the limit and fails.
  // The 64-bit product cannot wrap.
  if (uint64_t{xres} * yres * 4 >= (uint64_t{1} << 30)) {
    *LogStream() << "Error in LoadTga, sprite image is too large (" << xres << "x" << yres << "x" << 4
                 << ").";
    return nullptr;
  }
  // Failures after this point leave the origin in the pivot although null is returned.
  if (pivot) *pivot = {x_origin, y_origin};

  const bool run_length = image_type == 9 || image_type == 10 || image_type == 11;
  const bool color_mapped = image_type == 1 || image_type == 9;
  if (color_mapped && color_map_type != 1) return Fail("Error in LoadTga, no palette included.");

  auto blank = [&] { return std::make_shared<SpriteInstance>(static_cast<int32_t>(xres), static_cast<int32_t>(yres)); };
  if (image_type == 0) return blank();
  // Unlike the other rejected headers, an unknown type still yields a storage of the stated size,
  // with no pixel data decoded.
  if (!(image_type >= 1 && image_type <= 3) && !(image_type >= 9 && image_type <= 11)) {
    *LogStream() << "Error in LoadTga, unexpected file type: " << image_type;
    return blank();
  }

  PixelFormat format;
  format.grey = image_type == 3 || image_type == 11;
  const uint32_t effective_bits = color_mapped ? color_map_entry_bits : bpp;
  // A colour-mapped stream is read as one index byte per pixel whatever bpp says; the colour depth
  // comes from the palette entries.
  const uint64_t stream_bytes = color_mapped ? 1 : (bpp + 7) >> 3;
  format.source_bytes = static_cast<uint32_t>(color_mapped ? entry_bytes : stream_bytes);
  format.has_alpha = effective_bits == 16 || effective_bits == 32;
  if (color_mapped && entry_bytes == 0) {
    *LogStream() << "Error in LoadTga, tga.color_map_entry_bits: " << color_map_entry_bits
                 << " is unsupported.";
    return nullptr;
  }
  const uint8_t* palette = data + palette_offset;

  // The colour of the pixel whose stream bytes start at `in` into `out` (when
  // given), or false after logging a palette index outside the stored entries.
  auto decode = [&](const uint8_t* in, Rgba* out) {
    if (!color_mapped) {
      if (out) *out = DecodePixel(format, in);
      return true;
    }
    // The stored palette starts at color_map_first: with a first entry of 16, stream byte 20
    // selects stored entry 4. Signed arithmetic lets a too small index show as negative.
    const int64_t index = int64_t{in[0]} - color_map_first;
    if (index < 0) {
      Log("Error in LoadTga, entry_idx underflow in data fromat.");
      return false;
    }
    if (index >= color_map_length) {
      Log("Error in LoadTga, entry_idx overflow in data fromat.");
      return false;
    }
    if (out) *out = DecodePixel(format, palette + index * entry_bytes);
    return true;
  };

  // Walks the pixel stream row by row, writing into `pixels` when given. The
  // stream is walked once without writing first, so that a file too short for
  // the image its header claims fails before the image (up to 1 GiB) is made.
  auto walk = [&](Rgba* pixels) {
    uint64_t pos = data_offset;
    for (uint32_t stored_row = 0; stored_row < yres; ++stored_row) {
      // Storage row 0 is the bottom, so in a top-down file of 100 rows stored row 0 goes to row
      // 99.
      const uint32_t row = top_down ? yres - 1 - stored_row : stored_row;
      Rgba* out = pixels ? pixels + static_cast<size_t>(row) * xres : nullptr;
      uint32_t x = 0;
      while (x < xres) {
        if (pos >= size) return Stop("Error in LoadTga, unexpected end of file.");
        // Uncompressed data is treated as one raw packet covering the whole row.
        uint64_t count = xres;
        bool run = false;
        if (run_length) {
          const uint8_t packet = data[pos++];
          // Packet byte 0x82 is a run of 3 pixels, 0x02 is 3 raw pixels.
          count = (packet & 0x7F) + 1;
          run = (packet & 0x80) != 0;
        }
        if (run) {
          if (size - pos < stream_bytes) return Stop("Error in LoadTga, unexpected end of file.");
          Rgba colour;
          if (!decode(data + pos, &colour)) return false;
          // A packet may not cross the end of a row; this must be tested before the fill, which
          // would otherwise write past it.
          if (count > xres - x) return Stop("Error in LoadTga, overflow in data format of file.");
          if (out) std::fill(out + x, out + x + count, colour);
          x += static_cast<uint32_t>(count);
          pos += stream_bytes;
        } else {
          // pos never exceeds size here, so the subtraction cannot wrap.
          if ((size - pos) / stream_bytes < count) return Stop("Error in LoadTga, unexpected end of file.");
          if (count > xres - x) return Stop("Error in LoadTga, overflow in data format of file.");
          for (uint64_t i = 0; i < count; ++i, pos += stream_bytes, ++x) {
            // Indices are checked even without an output, so the first walk also finds bad palette
            // references.
            if (!decode(data + pos, out ? &out[x] : nullptr)) return false;
          }
        }
      }
    }
    return true;
  };
  if (!walk(nullptr)) return nullptr;
  auto storage = blank();
  // The same bytes have just passed the same checks, so the result needs no second look.
  walk(storage->pixels_.data());
  return storage;
}

}  // namespace velkor
