// Parameter changes from another thread while this one processes blocks: every setting
// arrives whole (run under ThreadSanitizer), the output stays finite, and the settings end as
// last set.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../EngineHarness.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::SetParameter;

// The settings alone (no follower state or offset), for comparing two instances.
std::vector<double> Settings(const VUNO& plugin)
{
  const OversampleSetting oversample = vuno_test::Inspect(plugin).mOversample.load();
  return {vuno_test::Inspect(plugin).mOutputGain.load(),
          double(vuno_test::Inspect(plugin).mEngaged.load()),
          double(oversample.mOversampleFactor),
          double(oversample.mOversampleLatency),
          vuno_test::Inspect(plugin).mAttackMap.mInput.load(),
          vuno_test::Inspect(plugin).mAttackMap.mOutput.load(),
          vuno_test::Inspect(plugin).mSustainMap.mInput.load(),
          vuno_test::Inspect(plugin).mSustainMap.mOutput.load()};
}

TEST(ParameterThreadsTest, ChangesFromAnotherThreadArriveWholeWhileBlocksRun)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  const double last[kParamCount] = {4.2, -3.3, -1.5, 1.0, 1.0};
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};

  std::thread parameterThread(
      [&]
      {
        // At least 200 blocks run while the changes go on.
        for (int round = 0; round < 4000 || blocks.load() < 200; ++round)
        {
          SetParameter(plugin, kAttack, std::fmod(round * 0.77, 30.0) - 15.0);
          SetParameter(plugin, kSustain, 15.0 - std::fmod(round * 1.31, 30.0));
          SetParameter(plugin, kOutput, std::fmod(round * 0.53, 30.0) - 15.0);
          SetParameter(plugin, kBypass, round % 3 == 0 ? 0.0 : 1.0);
          SetParameter(plugin, kOversampling, round % 4 < 2 ? 1.0 : 0.0);
        }
        for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx)
          SetParameter(plugin, paramIdx, last[paramIdx]);
        done.store(true);
      });

  vuno_test::StereoRun run(64);
  run.FillWithTestSignal();
  bool finite = true;
  while (!done.load())
  {
    run.Process(plugin, 0, run.Frames());
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < run.Frames(); ++i)
        finite = finite && std::isfinite(run.mOut[c][i]);
    blocks.fetch_add(1);
  }
  parameterThread.join();
  run.Process(plugin, 0, run.Frames());

  EXPECT_TRUE(finite);
  VUNO expected{iplug::HostInstanceInfo{}};
  for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx)
    SetParameter(expected, paramIdx, last[paramIdx]);
  EXPECT_EQ(Settings(plugin), Settings(expected));
  EXPECT_EQ(plugin.GetLatency(), 64);
}
} // namespace
