// Russian speech from espeak-ng, and the treatments the game's voices get:
// the suit radio, the recorded briefing and the screens' announcer.
#pragma once

#include <string>

#include "tools/datakit/signal.h"

namespace nevrin::data {

struct SpeechVoice {
  const char* voice = "ru";
  int words_per_minute = 175;
  int pitch = 50;  // espeak-ng's 0..99
};

// Speaks `text` and returns it at 44100 Hz with the silence around it
// trimmed; empty (after a message on stderr) when espeak-ng fails.
Signal Speak(const std::string& text, const SpeechVoice& voice);
// Speaks faster, step by step, until the line with its radio squelch fits
// in `max_seconds`.
Signal SpeakWithin(const std::string& text, SpeechVoice voice, double max_seconds);

// Seconds the radio treatment adds around the speech.
double RadioOverhead();
// Band-limited, driven, with squelch clicks and a light static bed.
Signal Radio(const Signal& speech, uint64_t seed);
// The intro: a briefing played from a worn tape in a concrete room.
StereoSignal Briefing(const Signal& speech);
// The screens' announcer: a clean, close voice outside the story, levelled
// so it stays clear over the music, peaking at `peak`.
Signal Announcement(const Signal& speech, float peak);

}  // namespace nevrin::data
