// Sound assets: 16-bit stereo samples at 44100 frames per second, or Ogg
// Vorbis bytes decoded one mixer buffer at a time. The samples live in a
// SoundInstance shared by the game's Sound objects and the mixer's plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math3d.h"

struct stb_vorbis;

namespace velkor {

enum SoundDataFormat : int32_t { kSoundDataPcm = 0, kSoundDataVorbis = 1 };

class SoundInstance {
 public:
  // Interleaved left/right samples when the format is PCM and there are any.
  const int16_t* GetWavData() const;
  // Sample frames of PCM data (bytes / 4); 0 for other formats.
  int64_t FrameCount() const;

  SoundDataFormat format_ = kSoundDataPcm;
  std::vector<uint8_t> data_;
  std::atomic<int32_t> play_count_{0};
  // Mixer thread only: the index in the mixer's playing list of one play of
  // this sound, or -1; its plays are chained from there (SoundTask), so that
  // a command finds them without scanning the list.
  int32_t first_play_ = -1;
};

// Parses a WAV file held in memory; null after logging why.
std::shared_ptr<SoundInstance> LoadWav(const uint8_t* bytes, uint64_t size);

// Why the decoder cannot open these Ogg Vorbis bytes, in plain words ("the
// file is not Ogg Vorbis (decoder error 30)"); "" when it can.
std::string VorbisOpenProblem(std::span<const uint8_t> bytes);

class Sound {
 public:
  Sound() = default;
  Sound(const Sound& other);             // shares the instance; no decoder
  Sound& operator=(const Sound& other);
  Sound(Sound&& other) noexcept;         // moves the decoder along
  Sound& operator=(Sound&& other) noexcept;
  ~Sound();

  // The extension picks the format (".wav" or ".ogg"); `data`, when given,
  // holds the file's bytes, otherwise the file is read.
  void Load(const char* file_name, bool decode_ogg, const std::vector<uint8_t>* data = nullptr);
  // The same from bytes held elsewhere (the game's asset pack), read in place.
  void Load(const char* file_name, bool decode_ogg, std::span<const uint8_t> data);
  void Clear();
  bool IsPlaying() const;
  bool IsEmpty() const { return instance_ == nullptr; }

  // Mixer thread, on the mixer's own copy: up to `size` frames from frame
  // `offset` into `out` (capacity in 16-bit samples); fewer means the end.
  int32_t StreamOut(int32_t offset, int32_t size, int16_t* out, int32_t capacity);
  // For a Sound kept as Ogg Vorbis bytes: opens a decoder once and closes it
  // again. "" when it opens, else the fatal text StreamOut would give, so a
  // damaged file can be reported at load rather than when it first plays.
  std::string StreamOpenFailure() const;
  // Why the decoder could not open an Ogg file that was to be decoded at
  // load, in the words of VorbisOpenProblem; "" otherwise.
  const std::string& DecodeFailure() const { return decode_failure_; }

  // Playback commands (game thread); an empty Sound does nothing.
  void Play(float volume) const;
  void PlayAt(float volume, Vec3 position) const;
  void Stop() const;
  void SetPosition(Vec3 position) const;
  static void SetListener(const Transform& listener);

  std::shared_ptr<SoundInstance> instance_;
  stb_vorbis* decoder_ = nullptr;
  std::string file_name_;

 private:
  // Out of memory anywhere in the load ends the program naming the file.
  void LoadFrom(const char* file_name, bool decode_ogg, const std::span<const uint8_t>* data);
  void LoadFromUnguarded(const char* file_name, bool decode_ogg, const std::span<const uint8_t>* data);
  void CloseDecoder();
  // The frame the decoder will deliver next; -1 when unknown.
  int64_t decoder_frame_ = -1;
  std::string decode_failure_;
};

}  // namespace velkor
