// Sound: loading WAV and Ogg Vorbis files, the stream of a long Ogg, and the
// game's side of playing them (every operation fills a pooled task and
// queues it for the mixer; nothing waits).
#include "engine/sound/sound.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/formats/little_endian.h"
#include "engine/sound/vorbis_header_check.h"
#include "engine/sound/vorbis_open_failure.h"
#include "engine/sound/vorbis_seek.h"
#include "engine/sound/sound_mixer.h"
#include "engine/sound/vorbis_setup_check.h"
#include "engine/formats/wav_chunks.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace velkor {

namespace {

// Turns sound files into shared instances that hold either interleaved 16-bit stereo PCM or the
// untouched Ogg bytes, and hands out frames from both. LoadFrom picks the path by file extension:
// WAV goes through LoadWav, which resamples to this rate, and Ogg is decoded whole or kept
// compressed on request. Copies of a Sound share one instance, while the Vorbis decoder and its
// read position belong to a single Sound. StreamOut opens that decoder on first use and it reads
// the instance's bytes in place, so the instance has to outlive it.
constexpr int64_t kOutputRate = 44100;

bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Returns null so that a failing check can log and leave LoadWav in one statement.
std::shared_ptr<SoundInstance> WavError(const char* text) {
  *LogStream() << text;
  return nullptr;
}

// The decoder reads from memory given as an int; larger files cannot be opened,
// nor files whose comment header would make it crash.
stb_vorbis* OpenVorbis(std::span<const uint8_t> bytes, int* error) {
  *error = 0;
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
  if (!VorbisCommentHeaderFits(bytes.data(), bytes.size())) {
    *error = VORBIS_invalid_setup;
    return nullptr;
  }
  if (const int rejection = VorbisSetupRejection(bytes.data(), bytes.size())) {
    *error = rejection;
    return nullptr;
  }
  return stb_vorbis_open_memory(bytes.data(), int(bytes.size()), error, nullptr);
}

// A decoder for streaming: one that seeks, which a page that ends no packet
// can make loop for ever (HasPageEndingNoPacket); such a file is refused as
// one the decoder cannot seek in.
stb_vorbis* OpenVorbisForStreaming(std::span<const uint8_t> bytes, int* error) {
  if (HasPageEndingNoPacket(bytes.data(), bytes.size())) {
    *error = VORBIS_seek_failed;
    return nullptr;
  }
  return OpenVorbis(bytes, error);
}

// The fatal text for a streamed file whose decoder does not open: what the
// decoder found in plain words, with the file's name and size.
std::string StreamOpenFailureText(const std::string& file_name, const std::vector<uint8_t>& bytes, int error) {
  return "StreamOut encountered error: " + VorbisOpenFailureReason(bytes.data(), bytes.size(), error) +
         " while opening sound file: \"" + file_name + "\", vorbis data: " + (bytes.empty() ? "0" : "not 0") +
         " size: " + std::to_string(bytes.size());
}

void LogLoadError(const std::string& file_name, const char* suffix) {
  *LogStream() << "Error loading file \"" << file_name << "\"" << suffix;
}

}  // namespace

const int16_t* SoundInstance::GetWavData() const {
  // Null covers both compressed data and an empty buffer, so callers need only this one test
  // before reading samples.
  if (format_ != kSoundDataPcm || data_.empty()) return nullptr;
  return reinterpret_cast<const int16_t*>(data_.data());
}

int64_t SoundInstance::FrameCount() const {
  // A frame is two 16-bit samples, 4 bytes. Compressed data counts as 0 frames because its length
  // is unknown without decoding.
  return format_ == kSoundDataPcm ? int64_t(data_.size() / 4) : 0;
}

std::shared_ptr<SoundInstance> LoadWav(const uint8_t* bytes, uint64_t size) {
  if (size < 12) return WavError("Error in LoadWav, size is too small.");
  if (!TagIs(bytes, "RIFF")) return WavError("Error in LoadWav, chunk_id is not RIFF.");
  const int64_t chunk_size = ReadLe32(bytes + 4);
  if (uint64_t(chunk_size) > size - 8) return WavError("Error in LoadWav, chunk_size is too large.");
  if (!TagIs(bytes + 8, "WAVE")) return WavError("Error in LoadWav, format is not WAVE.");
  const WavChunks chunks = FindWavChunks(bytes, chunk_size);
  if (chunks.error) return WavError(chunks.error);
  const uint8_t* fmt = chunks.fmt;
  const uint8_t* data = chunks.data;
  const int64_t data_size = chunks.data_size;

  const uint16_t audio_format = ReadLe16(fmt);
  const uint16_t channels = ReadLe16(fmt + 2);
  const uint32_t sample_rate = ReadLe32(fmt + 4);
  const uint16_t block_align = ReadLe16(fmt + 12);
  const uint16_t bits_per_sample = ReadLe16(fmt + 14);
  if (audio_format != 1) return WavError("Error in LoadWav, fmt audio_format is not 1 (PCM).");
  if (channels == 0) return WavError("Error in LoadWav, fmt channels <= 0.");
  if (bits_per_sample != 8 && bits_per_sample != 16) {
    return WavError("Error in LoadWav, unsupported bits_per_sample.");
  }
  if (block_align == 0) return WavError("Error in LoadWav, block_align cannot be 0.");
  if (sample_rate == 0) return WavError("Error in LoadWav, sample_rate cannot be 0.");
  if (sample_rate < 1000) {
    *LogStream() << "Error in LoadWav, sample_rate of " << sample_rate << " is too low, use at least 1000";
    return nullptr;
  }

  // A frame is read as one or two samples from its start. A block align
  // smaller than that would let the last frames reach past the data, so only
  // frames that lie wholly inside it count.
  const int64_t bytes_per_sample = bits_per_sample / 8;
  const int64_t frame_bytes = bytes_per_sample * (channels >= 2 ? 2 : 1);
  int64_t source_frames = data_size / block_align;
  if (frame_bytes > block_align) {
    source_frames = data_size < frame_bytes ? 0 : std::min(source_frames, (data_size - frame_bytes) / block_align + 1);
  }
  const int64_t output_frames = source_frames * kOutputRate / sample_rate;

  auto instance = std::make_shared<SoundInstance>();
  instance->format_ = kSoundDataPcm;
  instance->data_.resize(size_t(output_frames) * 4);
  int16_t* out = const_cast<int16_t*>(instance->GetWavData());
  if (!out) return WavError("Error in LoadWav, unexpected nullptr from GetWavData");
  const int16_t* out_end = out + output_frames * 2;

  const bool stereo = channels >= 2;
  auto convert = [&](int64_t frame, int16_t* dest) {
    const uint8_t* src = data + frame * block_align;
    if (bits_per_sample == 16) {
      dest[0] = int16_t(ReadLe16(src));
      dest[1] = stereo ? int16_t(ReadLe16(src + 2)) : dest[0];
    } else {
      dest[0] = int16_t((src[0] - 128) * 256);
      dest[1] = stereo ? int16_t((src[1] - 128) * 256) : dest[0];
    }
  };
  if (sample_rate == kOutputRate) {
    for (int64_t i = 0; i < output_frames; ++i) convert(i, out + i * 2);
  } else {
    for (int64_t i = 0; i < output_frames; ++i) {
      int16_t* dest = out + i * 2;
      if (dest >= out_end) return WavError("Reading past end of sample memory buffer.");
      convert(i * int64_t(sample_rate) / kOutputRate, dest);
    }
  }
  return instance;
}

Sound::Sound(const Sound& other)
    : instance_(other.instance_), file_name_(other.file_name_), decode_failure_(other.decode_failure_) {}

Sound& Sound::operator=(const Sound& other) {
  if (this != &other) {
    CloseDecoder();
    instance_ = other.instance_;
    file_name_ = other.file_name_;
    decode_failure_ = other.decode_failure_;
  }
  return *this;
}

Sound::Sound(Sound&& other) noexcept
    : instance_(std::move(other.instance_)),
      decoder_(std::exchange(other.decoder_, nullptr)),
      file_name_(std::move(other.file_name_)),
      decoder_frame_(other.decoder_frame_),
      decode_failure_(std::move(other.decode_failure_)) {}

Sound& Sound::operator=(Sound&& other) noexcept {
  if (this != &other) {
    CloseDecoder();
    instance_ = std::move(other.instance_);
    decoder_ = std::exchange(other.decoder_, nullptr);
    file_name_ = std::move(other.file_name_);
    decoder_frame_ = other.decoder_frame_;
    decode_failure_ = std::move(other.decode_failure_);
  }
  return *this;
}

Sound::~Sound() { CloseDecoder(); }

// May be called repeatedly. A position of -1 means unknown; the next StreamOut on Vorbis data
// opens a new decoder at frame 0.
void Sound::CloseDecoder() {
  if (decoder_) stb_vorbis_close(decoder_);
  decoder_ = nullptr;
  decoder_frame_ = -1;
}

void Sound::Clear() {
  instance_.reset();
  CloseDecoder();
  file_name_ = "CLEAR";
  decode_failure_.clear();
}

// The count lives in the shared instance, so a Sound also reports playing when a copy of it is
// what plays.
bool Sound::IsPlaying() const { return instance_ && instance_->play_count_.load() != 0; }

void Sound::Load(const char* file_name, bool decode_ogg, const std::vector<uint8_t>* data) {
  if (!data) return LoadFrom(file_name, decode_ogg, nullptr);
  // LoadFrom takes a pointer to a span, with null meaning read the file, so the span needs a name
  // that lasts through the call. An empty vector is therefore still given data and does not fall
  // back to the disk.
  const std::span<const uint8_t> bytes(*data);
  LoadFrom(file_name, decode_ogg, &bytes);
}

void Sound::Load(const char* file_name, bool decode_ogg, std::span<const uint8_t> data) {
  LoadFrom(file_name, decode_ogg, &data);
}

void Sound::LoadFrom(const char* file_name, bool decode_ogg, const std::span<const uint8_t>* data) {
  try {
    LoadFromUnguarded(file_name, decode_ogg, data);
  } catch (const std::bad_alloc&) {
    // What was being loaded is all the game can be told; the partial
    // allocations are gone once the exception has left the loaders.
    Clear();
    FatalError("Error in Sound::Load, not enough memory to load the file: ", file_name);
  }
}

void Sound::LoadFromUnguarded(const char* file_name, bool decode_ogg, const std::span<const uint8_t>* data) {
  Clear();
  if (!file_name) FatalError("Error in Sound::Load, file_name is nullptr.");
  file_name_ = file_name;
  const size_t dot = file_name_.rfind('.');
  if (dot == std::string::npos) FatalError("Error in Sound::Load, file_name has no extension.");
  const std::string extension = file_name_.substr(dot);

  std::vector<uint8_t> read_bytes;
  auto bytes = [&]() -> std::span<const uint8_t> {
    if (data) return *data;
    read_bytes = ReadFile(file_name, true);
    return read_bytes;
  };

  if (extension == ".wav") {
    const std::span<const uint8_t> wav = bytes();
    if (wav.empty()) return;
    instance_ = LoadWav(wav.data(), wav.size());
    if (!instance_) LogLoadError(file_name_, "");
  } else if (extension == ".ogg") {
    const std::span<const uint8_t> ogg = bytes();
    if (ogg.empty()) {
      LogLoadError(file_name_, ", size is 0");
      return;
    }
    if (!decode_ogg) {
      auto instance = std::make_shared<SoundInstance>();
      instance->format_ = kSoundDataVorbis;
      instance->data_.assign(ogg.begin(), ogg.end());
      instance_ = std::move(instance);
      return;
    }
    int error = 0;
    stb_vorbis* decoder = OpenVorbis(ogg, &error);
    if (!decoder) {
      decode_failure_ = VorbisOpenFailureReason(ogg.data(), ogg.size(), error);
      return;
    }
    const int64_t frames = stb_vorbis_stream_length_in_samples(decoder);
    // The length is read from the last page alone; the packets the file holds
    // bound it, so a page that claims more never sizes an allocation.
    const uint64_t most_frames =
        OggPacketCountBound(ogg.data(), ogg.size()) * uint64_t(stb_vorbis_get_info(decoder).max_frame_size) * 2;
    if (uint64_t(frames) > most_frames) {
      stb_vorbis_close(decoder);
      *LogStream() << "Error loading file \"" << file_name_ << "\", its last page claims " << frames
                   << " frames, more than its packets can hold (" << most_frames << ")";
      return;
    }
    auto instance = std::make_shared<SoundInstance>();
    instance->format_ = kSoundDataPcm;
    try {
      instance->data_.resize(size_t(frames) * 4);
    } catch (const std::bad_alloc&) {
      stb_vorbis_close(decoder);
      throw;
    }
    // One decode call per at most 2^28 frames keeps the sample count in an int;
    // frames the decoder does not deliver stay zero.
    auto* samples = reinterpret_cast<int16_t*>(instance->data_.data());
    for (int64_t done = 0; done < frames;) {
      const int64_t chunk = std::min<int64_t>(frames - done, int64_t(1) << 28);
      const int got = stb_vorbis_get_samples_short_interleaved(decoder, 2, samples + done * 2, int(chunk * 2));
      if (got <= 0) break;
      done += got;
    }
    stb_vorbis_close(decoder);
    instance_ = std::move(instance);
  } else {
    FatalError("Error in Sound::Load, unknown file extension.");
  }
}

int32_t Sound::StreamOut(int32_t offset, int32_t size, int16_t* out, int32_t capacity) {
  if (!instance_) return 0;
  const SoundInstance& instance = *instance_;
  if (instance.format_ == kSoundDataPcm) {
    if (instance.data_.empty()) return 0;
    const int64_t frames = int64_t(instance.data_.size() / 4);
    if (offset < 0 || offset >= frames) return 0;
    const int64_t n = std::min({frames - offset, int64_t(size), int64_t(capacity / 2)});
    if (n <= 0) return 0;
    std::memcpy(out, instance.data_.data() + int64_t(offset) * 4, size_t(n) * 4);
    return int32_t(n);
  }
  if (instance.format_ == kSoundDataVorbis) {
    if (!decoder_) {
      int error = 0;
      decoder_ = OpenVorbisForStreaming(instance.data_, &error);
      if (!decoder_) FatalError(StreamOpenFailureText(file_name_, instance.data_, error).c_str());
      decoder_frame_ = 0;
    }
    // The read position follows `offset`. Seeking re-decodes a whole block, so
    // a read that continues where the last one stopped skips it.
    if (offset != decoder_frame_) {
      decoder_frame_ = SeekVorbisChecked(decoder_, uint32_t(offset)) ? offset : -1;
    }
    const int n = stb_vorbis_get_samples_short_interleaved(decoder_, 2, out, capacity);
    if (decoder_frame_ >= 0) decoder_frame_ += n;
    if (n < capacity / 2) CloseDecoder();
    return n;
  }
  const std::string text = "StreamOut encountered unknown SoundDataFormat: " + std::to_string(int32_t(instance.format_)) +
                           " file: \"" + file_name_ + "\"";
  FatalError(text.c_str());
}

// Opens a throwaway decoder just to learn whether it can; an empty string means it opened.
std::string VorbisOpenProblem(std::span<const uint8_t> bytes) {
  int error = 0;
  stb_vorbis* decoder = OpenVorbis(bytes, &error);
  if (!decoder) return VorbisOpenFailureReason(bytes.data(), bytes.size(), error);
  stb_vorbis_close(decoder);
  return {};
}

std::string Sound::StreamOpenFailure() const {
  if (!instance_ || instance_->format_ != kSoundDataVorbis) return {};
  int error = 0;
  stb_vorbis* decoder = OpenVorbisForStreaming(instance_->data_, &error);
  if (!decoder) return StreamOpenFailureText(file_name_, instance_->data_, error);
  stb_vorbis_close(decoder);
  return {};
}

// The game's side of sound: commands queued for the mixer.

namespace {

std::atomic<SoundCommandObserver> g_sound_command_observer{nullptr};

// A record in its default state: pooled ones are reset before they go back.
SoundTask* TakeTask() {
  SoundTask* task = CurrentSoundMixer().pool_.Take();
  return task ? task : new SoundTask();
}

void Issue(SoundTask* task) {
  if (SoundCommandObserver observer = g_sound_command_observer.load(std::memory_order_relaxed)) observer(*task);
  CurrentSoundMixer().queue_.Push(task);
}

}  // namespace

void SetSoundCommandObserver(SoundCommandObserver observer) { g_sound_command_observer.store(observer); }

// A play of this sound: counted at once, so IsPlaying is true from here on.
static SoundTask* TakePlayTask(const Sound& sound, float volume) {
  SoundTask* task = TakeTask();
  task->sound = sound;
  task->volume = volume;
  task->position = 0;
  sound.instance_->play_count_.fetch_add(1);
  return task;
}

void Sound::Play(float volume) const {
  if (!instance_) return;
  SoundTask* task = TakePlayTask(*this, volume);
  task->action = kSoundActionPlay;
  Issue(task);
}

void Sound::PlayAt(float volume, Vec3 position) const {
  if (!instance_) return;
  SoundTask* task = TakePlayTask(*this, volume);
  task->positional = true;
  task->transform.position = position;
  task->action = kSoundActionPlayAt;
  Issue(task);
}

void Sound::Stop() const {
  if (!instance_) return;
  SoundTask* task = TakeTask();
  task->sound = *this;
  task->volume = 0;
  task->action = kSoundActionStop;
  Issue(task);
}

void Sound::SetPosition(Vec3 position) const {
  if (!instance_) return;
  SoundTask* task = TakeTask();
  task->sound = *this;
  task->transform.position = position;
  task->action = kSoundActionSetPosition;
  Issue(task);
}

void Sound::SetListener(const Transform& listener) {
  SoundTask* task = TakeTask();
  task->transform = listener;
  task->action = kSoundActionSetListener;
  Issue(task);
}

}  // namespace velkor
