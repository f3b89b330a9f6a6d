// Per-source cost of moving 3D sources, side by side with OpenAL Soft's
// loopback renderer at 44100 Hz stereo with HRTF off. Each 5 ms buffer moves
// every source, then renders 220 frames.
// - Ours: one Sound per source (each its own copy of 5 s of noise, stereo as
//   every sound of the engine is; the positional mix reads the left samples),
//   a SetPosition command per source per buffer through the queue and pool,
//   the two-ear mix and the 16-bit output.
// - The peer: one mono buffer per source (the same noise), looping, an
//   alSource3f(AL_POSITION) per source per buffer and alcRenderSamplesSOFT.
//   OpenAL Soft as shipped renders 16-bit output through its output limiter
//   and with dither; the peer at its best for the same work renders floats,
//   which it does not dither, with the limiter off (ALC_OUTPUT_LIMITER_SOFT)
//   and no auxiliary effect sends (ALC_MAX_AUXILIARY_SENDS 0: the engine has
//   no effects, and each send costs OpenAL a mix per source). Both are
//   reported; the goal is against the second.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/positional_kernels.h"
#include "engine/sound/sound_mixer.h"
#include "sound/moving_sources.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

constexpr int kFramesPerSecond = 44100;
constexpr int kSeconds = 5;

std::vector<int16_t> MonoNoise() {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> sample(-8000, 8000);
  std::vector<int16_t> samples(size_t(kFramesPerSecond) * kSeconds);
  for (int16_t& s : samples) s = int16_t(sample(random));
  return samples;
}

void MixMovingSources(benchmark::State& state, PositionalMix positional_mix) {
  const int sources = int(state.range(0));
  const std::vector<int16_t> mono = MonoNoise();
  std::vector<int16_t> stereo(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) stereo[i * 2] = stereo[i * 2 + 1] = mono[i];
  // One instance per source so SetPosition moves exactly one play.
  std::vector<Sound> sounds;
  for (int i = 0; i < sources; ++i) sounds.push_back(test::PcmSound(stereo, "noise.wav"));
  SetPositionalMix(positional_mix);
  MoveAndMix(state, sounds, 900);  // loop the sounds like the other side does
  state.counters["per_source"] = benchmark::Counter(double(state.iterations()) * sources,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  SetPositionalMix(nullptr);
  ResetSoundMixer();
}

void BM_Velkor_MovingSources(benchmark::State& state) { MixMovingSources(state, nullptr); }
// The same through the plain positional kernel.
void BM_VelkorPlain_MovingSources(benchmark::State& state) { MixMovingSources(state, MixPositionalBothEarsPlain); }

// Arg 1: 0 as shipped (16-bit output, limiter and dither on), 1 floats with
// the limiter and the auxiliary sends off.
void BM_OpenAL_MovingSources(benchmark::State& state) {
  const int sources = int(state.range(0));
  const bool best = state.range(1) != 0;
  auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open_loopback || !render) {
    state.SkipWithError("OpenAL Soft loopback is not available");
    return;
  }
  ALCdevice* device = open_loopback(nullptr);
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, best ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                               ALC_FREQUENCY, kFramesPerSecond,
                               ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, best ? ALC_FALSE : ALC_TRUE,
                               ALC_MONO_SOURCES, sources,
                               // As shipped: OpenAL's default number of sends.
                               best ? ALC_MAX_AUXILIARY_SENDS : 0, 0,
                               0};
  ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
  if (!context) {
    if (device) alcCloseDevice(device);
    state.SkipWithError("OpenAL Soft loopback context failed");
    return;
  }
  alcMakeContextCurrent(context);
  const std::vector<int16_t> mono = MonoNoise();
  std::vector<ALuint> buffers(static_cast<size_t>(sources));
  alGenBuffers(sources, buffers.data());
  std::vector<ALuint> ids(static_cast<size_t>(sources));
  alGenSources(sources, ids.data());
  for (int i = 0; i < sources; ++i) {
    const Vec3 p = CirclingPosition(i, 0);
    alBufferData(buffers[size_t(i)], AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * 2), kFramesPerSecond);
    alSourcei(ids[size_t(i)], AL_BUFFER, ALint(buffers[size_t(i)]));
    alSourcei(ids[size_t(i)], AL_LOOPING, AL_TRUE);
    alSource3f(ids[size_t(i)], AL_POSITION, p.x, p.y, p.z);
  }
  alSourcePlayv(sources, ids.data());
  if (alGetError() != AL_NO_ERROR) state.SkipWithError("OpenAL Soft could not start the sources");
  std::array<float, kMixSamples> out;  // room for either format
  int64_t buffer = 0;
  for (auto _ : state) {
    ++buffer;
    for (int i = 0; i < sources; ++i) {
      const Vec3 p = CirclingPosition(i, buffer);
      alSource3f(ids[size_t(i)], AL_POSITION, p.x, p.y, p.z);
    }
    render(device, out.data(), kMixFrames);
    benchmark::DoNotOptimize(out.data());
  }
  ALint playing = 0;
  alGetSourcei(ids[0], AL_SOURCE_STATE, &playing);
  if (playing != AL_PLAYING) state.SkipWithError("OpenAL Soft sources stopped");
  state.counters["per_source"] = benchmark::Counter(double(state.iterations()) * sources,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(best ? "floats, limiter and sends off" : "as shipped: 16-bit, limiter and dither");
  alDeleteSources(sources, ids.data());
  alDeleteBuffers(sources, buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

BENCHMARK(BM_Velkor_MovingSources)->Arg(64)->Arg(256);
BENCHMARK(BM_VelkorPlain_MovingSources)->Arg(64)->Arg(256);
BENCHMARK(BM_OpenAL_MovingSources)->ArgsProduct({{64, 256}, {0, 1}});

}  // namespace
}  // namespace velkor
