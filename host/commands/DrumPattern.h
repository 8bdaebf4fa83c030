// A short built-in drum pattern for the demo: kick, snare and hi-hats, synthesised the same
// way on every run (its noise comes from a fixed-seed generator of its own).
#pragma once

#include "AudioFile.h"

namespace vunohost
{

constexpr int kDrumPatternSampleRate = 48000;

// Two bars at 120 beats per minute (four seconds), 48 kHz stereo: the kick
// on beats 1 and 3 (and the "and" of 3 in the second bar), the snare on 2 and 4, closed hats
// on every eighth, slightly to the right; peaking at -10 dBFS.
AudioData SynthesizeDrumPattern();

// Peak and crest factor (peak over RMS) of all channels together.
struct SignalLevels
{
  double mPeak = 0.0;    // linear
  double mRms = 0.0;     // linear
  double PeakDb() const; // dBFS
  double CrestFactorDb() const;
};
SignalLevels MeasureLevels(const AudioData& audio);

} // namespace vunohost
