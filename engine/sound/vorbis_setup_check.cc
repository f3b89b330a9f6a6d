// The decoder's own reading of the three Vorbis headers, up to the end of the
// codebooks: its page and packet walk, its bit reader (zeros once a packet
// ends), and each check it makes on a codebook, in its order. Sizes the
// decoder passes to its allocator as an int are truncated here the same way.
#include "engine/sound/vorbis_setup_check.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace velkor {
namespace {

constexpr int kEndOfPacket = -1;
constexpr int kNoCode = 255;
constexpr int kMaxChannels = 16;  // the decoder's default
constexpr int kFastHuffmanLength = 10;
constexpr int kPacketId = 1, kPacketComment = 3, kPacketSetup = 5;
constexpr uint8_t kContinuedPacket = 1, kFirstPage = 2, kLastPage = 4;

// An open that the decoder gives up for a reason that is not the setup, or
// gives up cheaply: nothing is settled, the decoder is asked.
constexpr int kUnsettled = 0;

// The decoder's stream over memory, pages and packets as it walks them.
class DecoderStream {
 public:
  DecoderStream(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  int Get8() {
    if (at_ >= size_) return 0;
    return bytes_[at_++];
  }
  uint32_t Get32() {
    uint32_t x = uint32_t(Get8());
    x += uint32_t(Get8()) << 8;
    x += uint32_t(Get8()) << 16;
    x += uint32_t(Get8()) << 24;
    return x;
  }
  bool GetN(uint8_t* out, size_t n) {
    if (at_ > size_ || size_ - at_ < n) return false;
    std::memcpy(out, bytes_ + at_, n);
    at_ += n;
    return true;
  }
  void Skip(size_t n) { at_ += n; }

  bool StartPage() {
    if (Get8() != 0x4f || Get8() != 0x67 || Get8() != 0x67 || Get8() != 0x53) return false;
    if (Get8() != 0) return false;
    page_flag_ = uint8_t(Get8());
    for (int i = 0; i < 5; ++i) Get32();  // granule position (2), serial, sequence, CRC
    segment_count_ = Get8();
    // The table keeps what an earlier page left in it, as the decoder's does.
    if (!GetN(segments_.data(), size_t(segment_count_))) return false;
    next_segment_ = 0;
    return true;
  }
  bool StartPacket() {
    while (next_segment_ == -1) {
      if (!StartPage()) return false;
      if (page_flag_ & kContinuedPacket) return false;
    }
    last_segment_ = false;
    valid_bits_ = 0;
    bytes_in_segment_ = 0;
    return true;
  }
  int NextSegment() {
    if (last_segment_) return 0;
    if (next_segment_ == -1) {
      if (!StartPage()) {
        last_segment_ = true;
        return 0;
      }
      if (!(page_flag_ & kContinuedPacket)) return 0;
    }
    const int length = segments_[size_t(next_segment_++)];
    if (length < 255) last_segment_ = true;
    if (next_segment_ >= segment_count_) next_segment_ = -1;
    bytes_in_segment_ = length;
    return length;
  }
  int Get8PacketRaw() {
    if (!bytes_in_segment_ && (last_segment_ || !NextSegment())) return kEndOfPacket;
    --bytes_in_segment_;
    return Get8();
  }
  int Get8Packet() {
    const int x = Get8PacketRaw();
    valid_bits_ = 0;
    return x;
  }
  int Get32Packet() {
    uint32_t x = uint32_t(Get8Packet());
    x += uint32_t(Get8Packet()) << 8;
    x += uint32_t(Get8Packet()) << 16;
    x += uint32_t(Get8Packet()) << 24;
    return int(x);
  }
  uint32_t GetBits(int n) {
    if (valid_bits_ < 0) return 0;
    if (valid_bits_ < n) {
      if (n > 24) {
        uint32_t z = GetBits(24);
        z += GetBits(n - 24) << 24;
        return z;
      }
      if (valid_bits_ == 0) accumulator_ = 0;
      while (valid_bits_ < n) {
        const int z = Get8PacketRaw();
        if (z == kEndOfPacket) {
          valid_bits_ = -1;
          return 0;
        }
        accumulator_ += uint32_t(z) << valid_bits_;
        valid_bits_ += 8;
      }
    }
    const uint32_t z = accumulator_ & ((uint32_t{1} << n) - 1);
    accumulator_ >>= n;
    valid_bits_ -= n;
    return z;
  }
  // Every later GetBits gives 0.
  bool BitsEnded() const { return valid_bits_ < 0; }
  uint8_t PageFlag() const { return page_flag_; }
  int SegmentCount() const { return segment_count_; }
  int Segment(int i) const { return segments_[size_t(i)]; }
  int BytesInSegment() const { return bytes_in_segment_; }
  void ClearSegment() { bytes_in_segment_ = 0; }
  size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  uint8_t page_flag_ = 0;
  std::array<uint8_t, 255> segments_{};
  int segment_count_ = 0;
  int next_segment_ = 0;
  bool last_segment_ = false;
  int bytes_in_segment_ = 0;
  int valid_bits_ = 0;
  uint32_t accumulator_ = 0;
};

int Ilog(int32_t n) {
  static const signed char kLog2Of4[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
  if (n < 0) return 0;
  if (n < (1 << 14)) {
    if (n < (1 << 4)) return kLog2Of4[n];
    if (n < (1 << 9)) return 5 + kLog2Of4[n >> 5];
    return 10 + kLog2Of4[n >> 10];
  }
  if (n < (1 << 24)) {
    if (n < (1 << 19)) return 15 + kLog2Of4[n >> 15];
    return 20 + kLog2Of4[n >> 20];
  }
  if (n < (1 << 29)) return 25 + kLog2Of4[n >> 25];
  return 30 + kLog2Of4[n >> 30];
}

// The decoder casts doubles beyond an int's range to int, which C leaves
// undefined: x86 (and WebAssembly's lowering of it) gives INT_MIN, ARM
// saturates. The same value, without the undefined cast.
int DecoderInt(double value) {
  if (value >= -2147483648.0 && value < 2147483648.0) return int(value);
#if defined(__aarch64__) || defined(__arm__) || defined(_M_ARM64)
  if (value != value) return 0;
  return value > 0 ? INT_MAX : INT_MIN;
#else
  return INT_MIN;
#endif
}

// The decoder's float arithmetic, C's double functions on float arguments.
int Lookup1Values(int entries, int dim) {
  const float log_entries = float(::log(double(float(entries))));
  int r = DecoderInt(::floor(::exp(double(log_entries / float(dim)))));
  if (DecoderInt(::floor(::pow(double(float(r) + 1), double(dim)))) <= entries) ++r;
  if (::pow(double(float(r) + 1), double(dim)) <= entries) return -1;
  if (DecoderInt(::floor(::pow(double(float(r)), double(dim)))) > entries) return -1;
  return r;
}

// Whether a size the decoder hands its allocator (an int, rounded up to 8)
// gets memory: a size that truncates to a negative int never does, and the
// setup allocator gives nothing for 0. Other sizes are taken as granted.
bool DecoderAllocates(uint64_t size, bool setup) {
  const int32_t truncated = int32_t(uint32_t(size));
  const int32_t rounded = int32_t((uint32_t(truncated) + 7) & ~uint32_t{7});
  if (rounded < 0) return false;
  return !(setup && rounded == 0);
}

// Codeword assignment as the decoder makes it: each length takes the lowest
// free leaf at its depth or above; none left fails the codebook. Only which
// depths have a free node matters for that (at most one each): read as the
// binary digits of a count of free leaves at a depth, adding codes of that
// length counts it down, so many of one length cost no more than one.
class CodewordTree {
 public:
  void Add(int length, int count = 1) {
    if (failed_ || count <= 0) return;
    if (!started_) {
      started_ = true;  // the first code takes the leftmost leaf
      for (int i = 1; i <= length; ++i) free_[size_t(i)] = true;
      --count;
    }
    uint64_t leaves = 0;  // free leaves at depth `length`
    for (int z = 1; z <= length; ++z) leaves |= uint64_t{free_[size_t(z)]} << (length - z);
    if (uint64_t(count) > leaves) {
      failed_ = true;
      return;
    }
    leaves -= uint64_t(count);
    for (int z = 1; z <= length; ++z) free_[size_t(z)] = (leaves >> (length - z)) & 1;
  }
  bool Failed() const { return failed_; }

 private:
  std::array<bool, 33> free_{};
  bool started_ = false;
  bool failed_ = false;
};

// The identification and comment headers as the decoder reads them; false
// where it would give up (cheaply, before any codebook) or where a length it
// would allocate is larger than the file.
bool ReadFirstTwoHeaders(DecoderStream& stream) {
  if (!stream.StartPage()) return false;
  const uint8_t flag = stream.PageFlag();
  if (!(flag & kFirstPage) || (flag & kLastPage) || (flag & kContinuedPacket)) return false;
  if (stream.SegmentCount() != 1 || stream.Segment(0) != 30) return false;
  uint8_t header[6];
  if (stream.Get8() != kPacketId || !stream.GetN(header, 6) || std::memcmp(header, "vorbis", 6) != 0) return false;
  if (stream.Get32() != 0) return false;
  const int channels = stream.Get8();
  if (channels == 0 || channels > kMaxChannels) return false;
  if (stream.Get32() == 0) return false;
  for (int i = 0; i < 3; ++i) stream.Get32();  // bit rates
  const int block_sizes = stream.Get8();
  const int log0 = block_sizes & 15, log1 = block_sizes >> 4;
  if (log0 < 6 || log0 > 13 || log1 < 6 || log1 > 13 || log0 > log1) return false;
  if (!(stream.Get8() & 1)) return false;

  if (!stream.StartPage() || !stream.StartPacket() || !stream.NextSegment()) return false;
  if (stream.Get8Packet() != kPacketComment) return false;
  for (int i = 0; i < 6; ++i) header[i] = uint8_t(stream.Get8Packet());
  if (std::memcmp(header, "vorbis", 6) != 0) return false;
  auto skip_text = [&stream] {
    const int length = stream.Get32Packet();
    if (length < 0 || size_t(length) > stream.Left()) return false;
    for (int i = 0; i < length; ++i) stream.Get8Packet();
    return true;
  };
  if (!skip_text()) return false;
  const int comments = stream.Get32Packet();
  if (comments < 0 || size_t(comments) > stream.Left()) return false;
  for (int i = 0; i < comments; ++i) {
    if (!skip_text()) return false;
  }
  if (!(uint8_t(stream.Get8Packet()) & 1)) return false;
  stream.Skip(size_t(stream.BytesInSegment()));
  stream.ClearSegment();
  for (int length = stream.NextSegment();; length = stream.NextSegment()) {
    stream.Skip(size_t(length));
    stream.ClearSegment();
    if (!length) break;
  }

  if (!stream.StartPacket() || stream.Get8Packet() != kPacketSetup) return false;
  for (int i = 0; i < 6; ++i) header[i] = uint8_t(stream.Get8Packet());
  return std::memcmp(header, "vorbis", 6) == 0;
}

}  // namespace

int VorbisSetupRejection(const uint8_t* bytes, size_t size) {
  if (!bytes) return kUnsettled;
  DecoderStream stream(bytes, size);
  if (!ReadFirstTwoHeaders(stream)) return kUnsettled;

  const int codebooks = int(stream.GetBits(8)) + 1;
  for (int book = 0; book < codebooks; ++book) {
    if (stream.GetBits(8) != 0x42 || stream.GetBits(8) != 0x43 || stream.GetBits(8) != 0x56) {
      return VORBIS_invalid_setup;
    }
    int x = int(stream.GetBits(8));
    const int dimensions = (int(stream.GetBits(8)) << 8) + x;
    x = int(stream.GetBits(8));
    const int y = int(stream.GetBits(8));
    const int entries = (int(stream.GetBits(8)) << 16) + (y << 8) + x;
    const bool ordered = stream.GetBits(1);
    bool sparse = ordered ? false : stream.GetBits(1);
    if (dimensions == 0 && entries != 0) return VORBIS_invalid_setup;
    if (!DecoderAllocates(uint64_t(entries), !sparse)) return VORBIS_outofmem;

    CodewordTree tree;
    int total = 0;         // lengths read (present entries of a sparse book)
    int long_lengths = 0;  // lengths beyond the fast table's
    if (ordered) {
      int current_entry = 0;
      int current_length = int(stream.GetBits(5)) + 1;
      while (current_entry < entries) {
        const int limit = entries - current_entry;
        const int n = int(stream.GetBits(Ilog(limit)));
        if (current_length >= 32) return VORBIS_invalid_setup;
        if (current_entry + n > entries) return VORBIS_invalid_setup;
        tree.Add(current_length, n);
        if (current_length > kFastHuffmanLength) long_lengths += n;
        current_entry += n;
        ++current_length;
      }
    } else {
      for (int j = 0; j < entries; ++j) {
        if (stream.BitsEnded()) {
          // Zeros from here on: a sparse book's remaining entries are absent,
          // a full book's have length 1.
          if (!sparse) {
            const int rest = entries - j;
            total += rest;
            tree.Add(1, rest);
          }
          break;
        }
        const bool present = sparse ? stream.GetBits(1) : true;
        if (!present) continue;
        const int length = int(stream.GetBits(5)) + 1;
        ++total;
        if (length == 32) return VORBIS_invalid_setup;
        if (length > kFastHuffmanLength) ++long_lengths;
        tree.Add(length);
      }
    }
    if (sparse && total >= entries >> 2) {
      if (!DecoderAllocates(uint64_t(entries), true)) return VORBIS_outofmem;
      sparse = false;
    }
    const int sorted_entries = sparse ? total : long_lengths;
    if (tree.Failed()) return VORBIS_invalid_setup;

    const uint32_t lookup_type = stream.GetBits(4);
    if (lookup_type > 2) return VORBIS_invalid_setup;
    if (lookup_type == 0) continue;
    stream.GetBits(32);  // minimum value
    stream.GetBits(32);  // delta value
    const int value_bits = int(stream.GetBits(4)) + 1;
    stream.GetBits(1);  // sequence flag
    uint32_t lookup_values = 0;
    if (lookup_type == 1) {
      const int values = Lookup1Values(entries, dimensions);
      if (values < 0) return VORBIS_invalid_setup;
      lookup_values = uint32_t(values);
    } else {
      lookup_values = uint32_t(entries) * uint32_t(dimensions);
    }
    if (lookup_values == 0) return VORBIS_invalid_setup;
    if (!DecoderAllocates(uint64_t{2} * lookup_values, false)) return VORBIS_outofmem;
    for (int j = 0; j < int(lookup_values) && !stream.BitsEnded(); ++j) stream.GetBits(value_bits);
    if (lookup_type == 1) {
      if (sparse && sorted_entries == 0) continue;
      const uint64_t rows = uint64_t(sparse ? sorted_entries : entries);
      const uint64_t table = uint64_t{4} * rows * uint64_t(dimensions);
      if (!DecoderAllocates(table, true)) return VORBIS_outofmem;
      // The decoder's table was cut to an int's worth: it would write past
      // its end. Refused as a damaged setup, which it is.
      if (uint64_t(int32_t(uint32_t(table))) != table) return VORBIS_invalid_setup;
      unsigned divisor = 1;
      for (int k = 0; k + 1 < dimensions; ++k) {
        if (divisor > UINT_MAX / lookup_values) return VORBIS_invalid_setup;
        divisor *= lookup_values;
      }
    } else if (!DecoderAllocates(uint64_t{4} * lookup_values, true)) {
      return VORBIS_outofmem;
    }
  }
  // A packet that ended inside a codebook but the last fails the next one's
  // sync pattern above. Inside the last, the zeros that follow pass the time
  // domain and name floor type 0, which the decoder does not support.
  return stream.BitsEnded() ? VORBIS_feature_not_supported : kUnsettled;
}

}  // namespace velkor
