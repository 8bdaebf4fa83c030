// Helpers for driving the engine in tests: its settings by name, guarded stereo buffers and a
// deterministic test signal. The plug-in's own helpers are in tests/plugin/PluginHarness.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VUNOEngine.h"
#include "VUNOEngineInspector.h"

namespace vuno_test
{

// The rate the plug-in runs the engine at until a host sets another.
constexpr double kTestSampleRate = 48000.0;

// The engine's settings, each with its setter.
enum class Setting
{
  kAttack,
  kSustain,
  kOutput,
  kEngaged,
  kOversampling
};

template <typename Engine> void Apply(Engine& engine, Setting setting, double value)
{
  switch (setting)
  {
  case Setting::kAttack:
    engine.SetAttack(value);
    break;
  case Setting::kSustain:
    engine.SetSustain(value);
    break;
  case Setting::kOutput:
    engine.SetOutput(value);
    break;
  case Setting::kEngaged:
    engine.SetEngaged(value);
    break;
  case Setting::kOversampling:
    engine.SetOversampling(value);
    break;
  }
}

// Several settings at once, in the order given.
template <typename Engine>
void Apply(Engine& engine, std::initializer_list<std::pair<Setting, double>> values)
{
  for (const auto& [setting, value] : values)
    Apply(engine, setting, value);
}

// One channel with guard samples before and after it; a write outside the channel shows.
class GuardedChannel
{
public:
  static constexpr int kGuard = 16;
  static constexpr double kGuardValue = -12345.678;

  explicit GuardedChannel(int frames)
      : mFrames(frames), mStorage(static_cast<size_t>(frames + 2 * kGuard), kGuardValue)
  {
    for (int i = 0; i < frames; ++i)
      Data()[i] = 0.0;
  }

  double* Data() { return mStorage.data() + kGuard; }
  const double* Data() const { return mStorage.data() + kGuard; }
  double& operator[](int i) { return Data()[i]; }
  double operator[](int i) const { return Data()[i]; }
  int Frames() const { return mFrames; }

  bool GuardsIntact() const
  {
    for (int i = 0; i < kGuard; ++i)
      if (mStorage[i] != kGuardValue || mStorage[mStorage.size() - 1 - i] != kGuardValue)
        return false;
    return true;
  }

private:
  int mFrames;
  std::vector<double> mStorage;
};

// Deterministic stereo test material: tone bursts with sharp onsets and exponential decays
// (so that the fast, medium and slow followers part ways), with a little hashed noise; the
// right channel is offset in time and quieter.
inline double TestSample(int frame, int channel)
{
  const int period = 96;
  const int position = (frame + channel * 17) % period;
  const double envelope = std::exp(-position / 12.0);
  const double tone = std::sin(0.21 * frame + channel);
  uint32_t hash =
      static_cast<uint32_t>(frame) * 2654435761u + static_cast<uint32_t>(channel) * 40503u;
  hash ^= hash >> 13;
  hash *= 0x5bd1e995u;
  hash ^= hash >> 15;
  const double noise = hash / 4294967296.0 - 0.5;
  return (0.8 - 0.3 * channel) * envelope * tone + 0.01 * noise;
}

// Stereo input and output buffers for a run of frames, all guarded.
struct StereoRun
{
  explicit StereoRun(int frames)
      : mIn{GuardedChannel(frames), GuardedChannel(frames)}, mOut{GuardedChannel(frames),
                                                                  GuardedChannel(frames)}
  {
  }

  int Frames() const { return mIn[0].Frames(); }

  void FillWithTestSignal(int firstFrame = 0)
  {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < Frames(); ++i)
        mIn[c][i] = TestSample(firstFrame + i, c);
  }

  // Frames [start, start + count) of these buffers through block(inputs, outputs, count);
  // nothing may be written outside them.
  template <typename Block> void ProcessWith(int start, int count, const Block& block)
  {
    double* inputs[2] = {mIn[0].Data() + start, mIn[1].Data() + start};
    double* outputs[2] = {mOut[0].Data() + start, mOut[1].Data() + start};
    block(inputs, outputs, count);
    for (const GuardedChannel* channel : {&mIn[0], &mIn[1], &mOut[0], &mOut[1]})
      EXPECT_TRUE(channel->GuardsIntact());
  }

  // The engine over frames [start, start + count).
  void Process(VUNOEngine& engine, int start, int count, double sampleRate = kTestSampleRate)
  {
    ProcessWith(start, count,
                [&](double** inputs, double** outputs, int frames)
                { engine.Process(inputs, outputs, frames, sampleRate); });
  }

  // The whole run, cut into blocks of the given sizes (repeated as needed).
  void ProcessInBlocks(VUNOEngine& engine, const std::vector<int>& blockSizes)
  {
    int start = 0;
    for (size_t b = 0; start < Frames(); ++b)
    {
      int count = blockSizes[b % blockSizes.size()];
      if (count > Frames() - start) count = Frames() - start;
      Process(engine, start, count);
      start += count;
    }
  }

  GuardedChannel mIn[2];
  GuardedChannel mOut[2];
};

// Every setting and every value the engine carries from sample to sample; of an engine or of
// the plug-in that owns one.
template <typename Owner> std::vector<double> EngineSnapshot(const Owner& plugin)
{
  const OversampleSetting oversample = vuno_test::Inspect(plugin).mOversample.Load();
  std::vector<double> values = {vuno_test::Inspect(plugin).mOutputGain.load(),
                                double(vuno_test::Inspect(plugin).mEngaged.load()),
                                double(oversample.mOversampleFactor),
                                double(oversample.mOversampleLatency),
                                vuno_test::Inspect(plugin).mEnvMediumState,
                                vuno_test::Inspect(plugin).mEnvFastState,
                                vuno_test::Inspect(plugin).mEnvSlowState,
                                vuno_test::Inspect(plugin).mDenormalOffset};
  for (const RangeMap* map :
       {&vuno_test::Inspect(plugin).mAttackMap, &vuno_test::Inspect(plugin).mSustainMap})
    for (const std::atomic<double>* field :
         {&map->mInput, &map->mInMin, &map->mInMax, &map->mOutMin, &map->mOutMax, &map->mOutput})
      values.push_back(field->load());
  return values;
}

template <typename Owner> bool SameFilters(const Owner& a, const Owner& b)
{
  return std::memcmp(&vuno_test::Inspect(a).mUpsamplerL, &vuno_test::Inspect(b).mUpsamplerL,
                     sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mUpsamplerR, &vuno_test::Inspect(b).mUpsamplerR,
                     sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mDownsamplerL, &vuno_test::Inspect(b).mDownsamplerL,
                     sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mDownsamplerR, &vuno_test::Inspect(b).mDownsamplerR,
                     sizeof(HalfBandFir)) == 0;
}

inline bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

} // namespace vuno_test
