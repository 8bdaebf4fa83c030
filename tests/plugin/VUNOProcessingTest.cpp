// The plug-in's duties around its engine: the parameter hook hands the framework's values over,
// the blocks run at the host's rate, the reset reaches the engine, and the latency the engine
// asks for is reported to the host once per change.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkComponent.h"
#include "InstanceContext.h"
#include "PluginHarness.h"
#include "VUNO.h"
#include "VUNOEngine.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::EngineSnapshot;
using vuno_test::ProcessBlock;
using vuno_test::SameBits;
using vuno_test::SetParameter;
using vuno_test::StereoRun;

void ApplyToEngine(VUNOEngine& engine, int paramIdx, double value)
{
  switch (paramIdx)
  {
  case kAttack:
    engine.SetAttack(value);
    break;
  case kSustain:
    engine.SetSustain(value);
    break;
  case kOutput:
    engine.SetOutput(value);
    break;
  case kBypass:
    engine.SetEngaged(value);
    break;
  case kOversampling:
    engine.SetOversampling(value);
    break;
  }
}

TEST(VUNOProcessingTest, EmptyBlockReportsLatencyAndTouchesNoSample)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  SetParameter(plugin, kOversampling, 1.0);
  double* none[2] = {nullptr, nullptr};
  const std::vector<double> before = EngineSnapshot(plugin);

  plugin.ProcessAudioBlock(none, none, 0);
  EXPECT_EQ(plugin.GetLatency(), 64);
  EXPECT_EQ(EngineSnapshot(plugin), before);

  SetParameter(plugin, kOversampling, 0.0);
  plugin.ProcessAudioBlock(none, none, -3);
  EXPECT_EQ(plugin.GetLatency(), 0);
}

// Latency reports as the host receives them: once per change, at the end of the first block
// that ends in the new state, 64 only while oversampling is on and the engine engaged.
TEST(VUNOProcessingTest, LatencyReportedToTheHostOncePerChange)
{
  vunohost::InstanceContext host(48000.0f, vuno_test::FrameworkComponent());
  VUNO plugin{iplug::HostInstanceInfo{}};
  ASSERT_EQ(plugin.Initialize(&host), AAX_SUCCESS);

  struct Step
  {
    double mOversampling, mBypass;
    int mFrames;
    std::vector<int32_t> mReports; // every report so far
  };
  const Step steps[] = {
      {0, 1, 32, {}},
      {1, 1, 32, {64}},
      {1, 1, 32, {64}},
      {1, 0, 32, {64, 0}},
      {1, 1, 0, {64, 0, 64}},
      {0, 1, 32, {64, 0, 64, 0}},
      {0, 0, 32, {64, 0, 64, 0}},
      {1, 0, 32, {64, 0, 64, 0}},
      {1, 1, 1, {64, 0, 64, 0, 64}},
  };
  StereoRun run(32);
  run.FillWithTestSignal();
  for (const Step& step : steps)
  {
    const size_t before = host.LatencyReports().size();
    SetParameter(plugin, kOversampling, step.mOversampling);
    SetParameter(plugin, kBypass, step.mBypass);
    EXPECT_EQ(host.LatencyReports().size(), before); // nothing is reported before a block ends
    ProcessBlock(run, plugin, 0, step.mFrames);
    EXPECT_EQ(host.LatencyReports(), step.mReports);
    EXPECT_EQ(plugin.GetLatency(), step.mReports.empty() ? 0 : step.mReports.back());
  }
}

// Whatever value reaches a parameter, the engine gets the parameter's own (clamped, stepped)
// value, through the setter of its setting.
TEST(VUNOProcessingTest, HookHandsTheParameterValueToTheEngine)
{
  struct HookCase
  {
    int mParamIdx;
    double mValue;
    double mParameterValue; // as the framework keeps it
  };
  const HookCase cases[] = {
      {kAttack, 9.0, 9.0},       {kAttack, 40.0, 15.0},     {kSustain, -6.5, -6.5},
      {kSustain, -1e9, -15.0},   {kOutput, 4.2, 4.2},       {kOutput, 99.0, 15.0},
      {kBypass, 0.0, 0.0},       {kBypass, 0.4, 0.0},       {kBypass, 0.7, 1.0},
      {kOversampling, 1.0, 1.0}, {kOversampling, 2.0, 1.0}, {kOversampling, -3.0, 0.0},
  };
  VUNO plugin{iplug::HostInstanceInfo{}};
  VUNOEngine engine;
  // The constructor hands every default over.
  for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx)
    ApplyToEngine(engine, paramIdx, plugin.GetParam(paramIdx)->Value());
  EXPECT_EQ(EngineSnapshot(plugin), EngineSnapshot(engine));
  for (const HookCase& c : cases)
  {
    SetParameter(plugin, c.mParamIdx, c.mValue);
    EXPECT_EQ(plugin.GetParam(c.mParamIdx)->Value(), c.mParameterValue) << c.mParamIdx;
    ApplyToEngine(engine, c.mParamIdx, c.mParameterValue);
    EXPECT_EQ(EngineSnapshot(plugin), EngineSnapshot(engine))
        << "parameter " << c.mParamIdx << " value " << c.mValue;
  }
}

TEST(VUNOProcessingTest, ClampedSwitchValuesReachTheHookAsWholeNumbers)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  // Through the framework's own rounding 0.7 becomes 1 and 0.4 becomes 0.
  SetParameter(plugin, kBypass, 0.4);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 0);
  SetParameter(plugin, kBypass, 0.7);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 1);
  SetParameter(plugin, kOversampling, 2.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleFactor, 2);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleLatency, 64);
}

TEST(VUNOProcessingTest, IndicesOutsideTheParameterSetChangeNothing)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  SetParameter(plugin, kAttack, 4.5);
  SetParameter(plugin, kOversampling, 1.0);
  StereoRun run(50);
  run.FillWithTestSignal();
  ProcessBlock(run, plugin, 0, run.Frames());
  const std::vector<double> before = EngineSnapshot(plugin);
  for (int paramIdx : {5, -1, 1000, -1000})
  {
    plugin.OnParamValueChanged(paramIdx);
    EXPECT_EQ(EngineSnapshot(plugin), before) << paramIdx;
  }
}

// The plug-in's blocks are the engine's at the host's rate (48 kHz before a host sets one), and
// ResetProcessing is the engine's reset: the same bits as an engine driven directly.
struct HostRateCase
{
  const char* mName;
  float mHostSampleRate; // 0: no host
  double mEngineRate;
};

void PrintTo(const HostRateCase& c, std::ostream* os)
{
  *os << c.mName;
}

class VUNOProcessingAtRate : public testing::TestWithParam<HostRateCase>
{
};

TEST_P(VUNOProcessingAtRate, BlocksAreTheEnginesAtTheHostRate)
{
  const HostRateCase& c = GetParam();
  vunohost::InstanceContext host(c.mHostSampleRate, vuno_test::FrameworkComponent());
  VUNO plugin{iplug::HostInstanceInfo{}};
  if (c.mHostSampleRate > 0.0f)
  {
    ASSERT_EQ(plugin.Initialize(&host), AAX_SUCCESS);
  }
  VUNOEngine engine;
  const std::pair<int, double> settings[] = {
      {kAttack, 7.0}, {kSustain, 11.0}, {kOutput, -2.5}, {kOversampling, 1.0}};
  for (const auto& [paramIdx, value] : settings)
  {
    SetParameter(plugin, paramIdx, value);
    ApplyToEngine(engine, paramIdx, value);
  }

  constexpr int kFrames = 3000;
  StereoRun viaPlugin(kFrames), direct(kFrames);
  viaPlugin.FillWithTestSignal();
  direct.FillWithTestSignal();
  const int blockSizes[] = {1, 64, 513, 7, 128};
  for (int start = 0, b = 0; start < kFrames; ++b)
  {
    const int count = std::min(blockSizes[b % 5], kFrames - start);
    ProcessBlock(viaPlugin, plugin, start, count);
    direct.Process(engine, start, count, c.mEngineRate);
    start += count;
    if (b == 6)
    {
      plugin.ResetProcessing();
      engine.Reset();
      for (int k = 0; k < HalfBandFir::kNumTaps; ++k)
        ASSERT_EQ(vuno_test::Inspect(plugin).mDownsamplerR.mHistory[k], 0.0) << k;
    }
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < kFrames; ++i)
      ASSERT_TRUE(SameBits(viaPlugin.mOut[ch][i], direct.mOut[ch][i])) << ch << " " << i;
  EXPECT_EQ(EngineSnapshot(plugin), EngineSnapshot(engine));
}

INSTANTIATE_TEST_SUITE_P(Rates, VUNOProcessingAtRate,
                         testing::Values(HostRateCase{"NoHost", 0.0f, 48000.0},
                                         HostRateCase{"At44100", 44100.0f, 44100.0},
                                         HostRateCase{"At32000", 32000.0f, 32000.0}),
                         [](const testing::TestParamInfo<HostRateCase>& test)
                         { return test.param.mName; });

} // namespace
