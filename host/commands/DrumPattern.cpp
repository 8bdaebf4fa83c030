/*
 * Synthesises the demo's drum pattern and measures signal levels. SynthesizeDrumPattern sums kick,
 * snare and hat voices into a zeroed stereo buffer through AddHit, then scales the whole buffer so
 * its largest sample reaches kPeakTarget. The snare and the hat draw from one fixed-seed Noise
 * generator, so the result depends on the order the hits are added. MeasureLevels takes peak and
 * RMS over every sample of every channel, and SignalLevels turns them into decibels.
 */
#include "DrumPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vunohost
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeatSeconds = 0.5; // 120 beats per minute
constexpr int kBars = 2;
constexpr double kPeakTarget = 0.31622776601683794; // -10 dBFS: room for the boosted onsets

// xorshift32: the same noise on every platform, unlike the standard distributions.
class Noise
{
public:
  explicit Noise(uint32_t seed) : mState(seed) {}
  // Uniform in [-1, 1).
  double Next()
  {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // Dividing the 32-bit state by 2^31 gives [0, 2); subtracting 1 gives [-1, 1). A state of 2^31
    // gives 0.
    return double(mState) / 2147483648.0 - 1.0;
  }

private:
  uint32_t mState;
};

// Adds one voice at `start` seconds, scaled by gain and panned (0 left, 1 right).
template <class Voice>
void AddHit(AudioData& audio, double start, double length, double gain, double pan, Voice voice)
{
  const int rate = audio.mSampleRate;
  const int64_t first = int64_t(start * rate);
  const int64_t count = int64_t(length * rate);
  // Constant-power panning: at pan 0.5 both gains are gain·0.707, so the summed power is
  // independent of pan.
  const double left = gain * std::cos(pan * kPi / 2.0);
  const double right = gain * std::sin(pan * kPi / 2.0);
  // A hit running past the buffer's end is cut off, not wrapped.
  for (int64_t i = 0; i < count && first + i < audio.Frames(); ++i)
  {
    const double sample = voice(double(i) / rate);
    audio.mChannels[0][size_t(first + i)] += float(sample * left);
    audio.mChannels[1][size_t(first + i)] += float(sample * right);
  }
}
} // namespace

AudioData SynthesizeDrumPattern()
{
  AudioData audio;
  audio.mSampleRate = kDrumPatternSampleRate;
  const double seconds = kBars * 4 * kBeatSeconds;
  // 2 bars · 4 beats · 0.5 s = 4 s, which is 192000 frames per channel.
  audio.mChannels.assign(2, std::vector<float>(size_t(seconds * kDrumPatternSampleRate), 0.0f));
  Noise noise(0x5EED1234u);

  // Kick: a sine falling from 150 to 45 Hz, with a short click.
  const auto kick = [](double t)
  {
    const double phase =
        2.0 * kPi * (45.0 * t + (150.0 - 45.0) * (1.0 - std::exp(-t * 30.0)) / 30.0);
    return std::sin(phase) * std::exp(-t * 9.0) + 0.3 * std::exp(-t * 400.0);
  };
  // Snare: a 190 Hz body under a noise burst.
  const auto snare = [&noise](double t)
  {
    return 0.5 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t * 25.0) +
           0.7 * noise.Next() * std::exp(-t * 18.0);
  };
  // Closed hat: noise, its low end taken off by a first difference.
  double previous = 0.0;
  // previous persists across hits, so each hat's first difference continues from the last noise
  // value drawn for a hat.
  const auto hat = [&noise, &previous](double t)
  {
    const double white = noise.Next();
    const double high = white - previous;
    previous = white;
    return 0.5 * high * std::exp(-t * 60.0);
  };

  for (int bar = 0; bar < kBars; ++bar)
  {
    const double barStart = bar * 4 * kBeatSeconds;
    for (int eighth = 0; eighth < 8; ++eighth)
    {
      const double at = barStart + eighth * kBeatSeconds / 2.0;
      // Eighths fall 0.25 s apart; on-beat eighths get 0.5 and off-beats 0.35.
      AddHit(audio, at, 0.08, eighth % 2 == 0 ? 0.5 : 0.35, 0.65, hat);
    }
    AddHit(audio, barStart, 0.6, 1.0, 0.5, kick);
    AddHit(audio, barStart + 2 * kBeatSeconds, 0.6, 1.0, 0.5, kick);
    if (bar == 1) AddHit(audio, barStart + 2.5 * kBeatSeconds, 0.5, 0.7, 0.5, kick);
    AddHit(audio, barStart + kBeatSeconds, 0.35, 0.8, 0.45, snare);
    AddHit(audio, barStart + 3 * kBeatSeconds, 0.35, 0.8, 0.45, snare);
  }

  float peak = 0.0f;
  for (const auto& channel : audio.mChannels)
    for (float sample : channel)
      peak = std::max(peak, std::fabs(sample));
  // A silent buffer is left unscaled rather than divided by zero.
  const float scale = peak > 0.0f ? float(kPeakTarget / peak) : 1.0f;
  for (auto& channel : audio.mChannels)
    for (float& sample : channel)
      sample *= scale;
  return audio;
}

double SignalLevels::PeakDb() const
{
  // The floor turns silence into -600 dBFS instead of negative infinity.
  return 20.0 * std::log10(std::max(mPeak, 1e-30));
}

double SignalLevels::CrestFactorDb() const
{
  // Silence reports a crest factor of 0 dB.
  if (mRms <= 0.0) return 0.0;
  return 20.0 * std::log10(mPeak / mRms);
}

SignalLevels MeasureLevels(const AudioData& audio)
{
  SignalLevels levels;
  double sumOfSquares = 0.0;
  int64_t count = 0;
  for (const auto& channel : audio.mChannels)
    for (float sample : channel)
    {
      levels.mPeak = std::max(levels.mPeak, double(std::fabs(sample)));
      sumOfSquares += double(sample) * double(sample);
      ++count;
    }
  levels.mRms = count > 0 ? std::sqrt(sumOfSquares / double(count)) : 0.0;
  return levels;
}

} // namespace vunohost
