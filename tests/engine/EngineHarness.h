// Helpers for driving the engine in tests: guarded stereo buffers, parameter changes as the
// framework makes them, and a deterministic test signal.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace vuno_test
{

// Sets a parameter the way the framework does (clamped store, then the hook).
inline void SetParameter(VUNO& plugin, int paramIdx, double value)
{
  plugin.GetParam(paramIdx)->Set(value);
  plugin.OnParamValueChanged(paramIdx);
}

// Several parameters at once, in the order given.
inline void SetParameters(VUNO& plugin, std::initializer_list<std::pair<int, double>> values)
{
  for (const auto& [paramIdx, value] : values)
    SetParameter(plugin, paramIdx, value);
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

  // ProcessAudioBlock over frames [start, start + count) of these buffers.
  void Process(VUNO& plugin, int start, int count)
  {
    double* inputs[2] = {mIn[0].Data() + start, mIn[1].Data() + start};
    double* outputs[2] = {mOut[0].Data() + start, mOut[1].Data() + start};
    plugin.ProcessAudioBlock(inputs, outputs, count);
    for (const GuardedChannel* channel : {&mIn[0], &mIn[1], &mOut[0], &mOut[1]})
      EXPECT_TRUE(channel->GuardsIntact());
  }

  // The whole run, cut into blocks of the given sizes (repeated as needed).
  void ProcessInBlocks(VUNO& plugin, const std::vector<int>& blockSizes)
  {
    int start = 0;
    for (size_t b = 0; start < Frames(); ++b)
    {
      int count = blockSizes[b % blockSizes.size()];
      if (count > Frames() - start) count = Frames() - start;
      Process(plugin, start, count);
      start += count;
    }
  }

  GuardedChannel mIn[2];
  GuardedChannel mOut[2];
};

// Every setting and every value the engine carries from sample to sample.
inline std::vector<double> EngineSnapshot(const VUNO& plugin)
{
  const OversampleSetting oversample = vuno_test::Inspect(plugin).mOversample.load();
  std::vector<double> values = {vuno_test::Inspect(plugin).mOutputGain.load(),
                                double(vuno_test::Inspect(plugin).mEngaged.load()),
                                double(oversample.mOversampleFactor),
                                double(oversample.mOversampleLatency),
                                vuno_test::Inspect(plugin).mEnvMediumState,
                                vuno_test::Inspect(plugin).mEnvFastState,
                                vuno_test::Inspect(plugin).mEnvSlowState,
                                vuno_test::Inspect(plugin).mDenormalOffset};
  for (const RangeMap* map : {&vuno_test::Inspect(plugin).mAttackMap, &vuno_test::Inspect(plugin).mSustainMap})
    for (const std::atomic<double>* field :
         {&map->mInput, &map->mInMin, &map->mInMax, &map->mOutMin, &map->mOutMax, &map->mOutput})
      values.push_back(field->load());
  return values;
}

inline bool SameFilters(const VUNO& a, const VUNO& b)
{
  return std::memcmp(&vuno_test::Inspect(a).mUpsamplerL, &vuno_test::Inspect(b).mUpsamplerL, sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mUpsamplerR, &vuno_test::Inspect(b).mUpsamplerR, sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mDownsamplerL, &vuno_test::Inspect(b).mDownsamplerL, sizeof(HalfBandFir)) == 0 &&
         std::memcmp(&vuno_test::Inspect(a).mDownsamplerR, &vuno_test::Inspect(b).mDownsamplerR, sizeof(HalfBandFir)) == 0;
}

inline bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

} // namespace vuno_test
