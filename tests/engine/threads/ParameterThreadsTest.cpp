// Setting changes from another thread while this one processes blocks: every setting arrives
// whole (run under ThreadSanitizer), the output stays finite, and the settings end as last set.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "VUNOEngine.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::Apply;
using vuno_test::Setting;

// The settings alone (no follower state or offset), for comparing two engines.
std::vector<double> Settings(const VUNOEngine& engine)
{
  const VUNOEngineInspector state = vuno_test::Inspect(engine);
  const OversampleSetting oversample = state.mOversample.Load();
  return {state.mOutputGain.load(),
          double(state.mEngaged.load()),
          double(oversample.mOversampleFactor),
          double(oversample.mOversampleLatency),
          state.mAttackMap.mInput.load(),
          state.mAttackMap.mOutput.load(),
          state.mSustainMap.mInput.load(),
          state.mSustainMap.mOutput.load()};
}

TEST(ParameterThreadsTest, ChangesFromAnotherThreadArriveWholeWhileBlocksRun)
{
  VUNOEngine engine;
  const std::pair<Setting, double> last[] = {{Setting::kAttack, 4.2},
                                             {Setting::kSustain, -3.3},
                                             {Setting::kOutput, -1.5},
                                             {Setting::kEngaged, 1.0},
                                             {Setting::kOversampling, 1.0}};
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};

  std::thread settingThread(
      [&]
      {
        // At least 200 blocks run while the changes go on.
        for (int round = 0; round < 4000 || blocks.load() < 200; ++round)
        {
          engine.SetAttack(std::fmod(round * 0.77, 30.0) - 15.0);
          engine.SetSustain(15.0 - std::fmod(round * 1.31, 30.0));
          engine.SetOutput(std::fmod(round * 0.53, 30.0) - 15.0);
          engine.SetEngaged(round % 3 == 0 ? 0.0 : 1.0);
          engine.SetOversampling(round % 4 < 2 ? 1.0 : 0.0);
        }
        for (const auto& [setting, value] : last)
          Apply(engine, setting, value);
        done.store(true);
      });

  vuno_test::StereoRun run(64);
  run.FillWithTestSignal();
  bool finite = true;
  while (!done.load())
  {
    run.Process(engine, 0, run.Frames());
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < run.Frames(); ++i)
        finite = finite && std::isfinite(run.mOut[c][i]);
    blocks.fetch_add(1);
  }
  settingThread.join();
  run.Process(engine, 0, run.Frames());

  EXPECT_TRUE(finite);
  VUNOEngine expected;
  for (const auto& [setting, value] : last)
    Apply(expected, setting, value);
  EXPECT_EQ(Settings(engine), Settings(expected));
  EXPECT_EQ(engine.GetLatency(), 64);
}
} // namespace
