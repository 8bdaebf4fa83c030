// The engine inside a directly constructed plug-in: unity processing of a fresh instance, the
// engage switch, the oversampled path and its latency, the gain law, the parameter mapping,
// recovery from non-finite input, in-place buffers and the reset.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "TestHostContext.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::EngineSnapshot;
using vuno_test::SameBits;
using vuno_test::SameFilters;
using vuno_test::SetParameter;
using vuno_test::SetParameters;
using vuno_test::StereoRun;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stores a raw value in a switch parameter, past the framework's rounding and range, so that
// the hook's own truncation rules can be seen: the parameter is redefined as an unstepped
// double with a huge range first.
void SetRawValue(VUNO& plugin, int paramIdx, double value)
{
  iplug::IParam* param = plugin.GetParam(paramIdx);
  const std::string name = param->GetName();
  param->ConfigureDouble(name.c_str(), 0.0, -1e12, 1e12, 0.1);
  param->Set(value);
  plugin.OnParamValueChanged(paramIdx);
}

class EngineTest : public testing::Test
{
protected:
  VUNO mPlugin{iplug::HostInstanceInfo{}};
};

TEST_F(EngineTest, FreshInstanceShapesWithUnityGain)
{
  StereoRun run(300);
  run.FillWithTestSignal();
  for (int i = 0; i < run.Frames(); ++i)
  {
    run.Process(mPlugin, i, 1);
    ASSERT_EQ(vuno_test::Inspect(mPlugin).mShapingGain, 1.0) << "frame " << i;
  }

  for (int i = 0; i < run.Frames(); ++i)
  {
    const double offset = i % 2 == 0 ? -1e-15 : 1e-15; // flipped before the first sample
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(run.mOut[c][i], ((run.mIn[c][i] + offset) - offset) * 1.0) << i << " " << c;
  }
  // The followers ran (and parted ways) while the gain stayed 1.
  EXPECT_GT(vuno_test::Inspect(mPlugin).mEnvFastState, 0.0);
  EXPECT_NE(vuno_test::Inspect(mPlugin).mEnvFastState, vuno_test::Inspect(mPlugin).mEnvMediumState);
  EXPECT_EQ(mPlugin.GetLatency(), 0);
}

TEST_F(EngineTest, EmptyBlockTouchesNoSampleButReportsLatency)
{
  SetParameter(mPlugin, kOversampling, 1.0);
  double* none[2] = {nullptr, nullptr};
  const std::vector<double> before = EngineSnapshot(mPlugin);

  mPlugin.ProcessAudioBlock(none, none, 0);
  EXPECT_EQ(mPlugin.GetLatency(), 64);
  EXPECT_EQ(EngineSnapshot(mPlugin), before); // offset sign and followers unchanged

  SetParameter(mPlugin, kOversampling, 0.0);
  mPlugin.ProcessAudioBlock(none, none, -3);
  EXPECT_EQ(mPlugin.GetLatency(), 0);
}

// Latency reports as the host receives them: once per change, at the end of the first block
// that ends in the new state, 64 only while oversampling is on and the engine engaged.
TEST(EngineLatencyTest, ReportedToTheHostOncePerChange)
{
  vunotest::TestHostContext host;
  host.SetSampleRate(48000.0f);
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
    run.Process(plugin, 0, step.mFrames);
    EXPECT_EQ(host.LatencyReports(), step.mReports);
    EXPECT_EQ(plugin.GetLatency(), step.mReports.empty() ? 0 : step.mReports.back());
  }
}

TEST_F(EngineTest, DisengagedPassesTheInputBitForBitWhileTheEngineRuns)
{
  VUNO engaged{iplug::HostInstanceInfo{}};
  for (VUNO* plugin : {&mPlugin, &engaged})
    SetParameters(*plugin, {{kOversampling, 1.0}, {kAttack, 12.0}, {kOutput, -6.0}});
  SetParameter(mPlugin, kBypass, 0.0);

  StereoRun run(400), twin(400);
  run.FillWithTestSignal();
  const double special[] = {-0.0, 4.9e-324, -2.5e-310, 1e-15, -1e-15, 123.456};
  for (int i = 0; i < 6; ++i)
    run.mIn[i % 2][50 + i] = special[i];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      twin.mIn[c][i] = run.mIn[c][i];

  run.ProcessInBlocks(mPlugin, {1, 64, 7, 128});
  twin.ProcessInBlocks(engaged, {1, 64, 7, 128});

  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      ASSERT_TRUE(SameBits(run.mOut[c][i], run.mIn[c][i])) << c << " " << i;
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mEnvMediumState, vuno_test::Inspect(engaged).mEnvMediumState);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mEnvFastState, vuno_test::Inspect(engaged).mEnvFastState);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mEnvSlowState, vuno_test::Inspect(engaged).mEnvSlowState);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mDenormalOffset, vuno_test::Inspect(engaged).mDenormalOffset);
  EXPECT_TRUE(SameFilters(mPlugin, engaged));
  EXPECT_NE(vuno_test::Inspect(mPlugin).mUpsamplerL.mHistory[0], 0.0);
  EXPECT_EQ(mPlugin.GetLatency(), 0);
  EXPECT_EQ(engaged.GetLatency(), 64);
}

TEST_F(EngineTest, OversampledImpulseIsCentredSixtyFourFramesLater)
{
  SetParameter(mPlugin, kOversampling, 1.0);
  StereoRun run(256);
  run.mIn[0][0] = 1.0;
  run.Process(mPlugin, 0, run.Frames());

  int peak = 0;
  for (int i = 1; i < run.Frames(); ++i)
    if (run.mOut[0][i] > run.mOut[0][peak]) peak = i;
  EXPECT_EQ(peak, 64);
  EXPECT_NEAR(run.mOut[0][64], 0.98, 0.01);
  for (int j = 1; j <= 64; ++j)
    EXPECT_NEAR(run.mOut[0][64 - j], run.mOut[0][64 + j], 1e-12) << j;
  for (int i = 129; i < run.Frames(); ++i)
    EXPECT_LT(std::fabs(run.mOut[0][i]), 1e-14) << i;
  for (int i = 0; i < run.Frames(); ++i)
    EXPECT_LT(std::fabs(run.mOut[1][i]), 1e-14) << i;
  EXPECT_EQ(mPlugin.GetLatency(), 64);
}

// The gain law at the ends of the ranges, recomputed from the follower roots of each sample.
struct GainLawCase
{
  const char* mName;
  double mAttack, mSustain;
  std::function<double(double fast, double medium, double slow)> mExpected;
};

class EngineGainLaw : public testing::TestWithParam<GainLawCase>
{
};

TEST_P(EngineGainLaw, MatchesTheRatiosOfTheFollowerRoots)
{
  const GainLawCase& c = GetParam();
  VUNO plugin{iplug::HostInstanceInfo{}};
  SetParameter(plugin, kAttack, c.mAttack);
  SetParameter(plugin, kSustain, c.mSustain);

  // Half a second of bursts, then the same material 26 dB down: the onsets lift the fast
  // follower above the medium one, the fade leaves the slow one above it.
  StereoRun run(30000);
  run.FillWithTestSignal();
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 24000; i < run.Frames(); ++i)
      run.mIn[ch][i] *= 0.05;
  double furthestFromUnity = 0.0;
  for (int i = 0; i < run.Frames(); ++i)
  {
    run.Process(plugin, i, 1);
    const double expected =
        c.mExpected(vuno_test::Inspect(plugin).mEnvFastRoot, vuno_test::Inspect(plugin).mEnvMediumRoot, vuno_test::Inspect(plugin).mEnvSlowRoot);
    ASSERT_NEAR(vuno_test::Inspect(plugin).mShapingGain, expected, 1e-12 * expected) << "frame " << i;
    furthestFromUnity = std::fmax(furthestFromUnity, std::fabs(std::log(expected)));
  }
  EXPECT_GT(furthestFromUnity, 0.1); // the material did move the gain
}

INSTANTIATE_TEST_SUITE_P(Extremes, EngineGainLaw,
                         testing::Values(GainLawCase{"AttackBoost", 15.0, 0.0,
                                                     [](double fast, double medium, double)
                                                     { return std::fmax(fast / medium, 1.0); }},
                                         GainLawCase{"AttackCut", -15.0, 0.0,
                                                     [](double fast, double medium, double) {
                                                       return fast > medium ? medium / fast : 1.0;
                                                     }},
                                         GainLawCase{"SustainBoost", 0.0, 15.0,
                                                     [](double, double medium, double slow)
                                                     {
                                                       const double ratio =
                                                           std::fmax(slow / medium, 1.0);
                                                       return ratio * ratio;
                                                     }},
                                         GainLawCase{"SustainCut", 0.0, -15.0,
                                                     [](double, double medium, double slow)
                                                     {
                                                       const double ratio =
                                                           std::fmax(slow / medium, 1.0);
                                                       return 1.0 / (ratio * ratio);
                                                     }}),
                         [](const testing::TestParamInfo<GainLawCase>& test)
                         { return test.param.mName; });

TEST_F(EngineTest, AttackAndSustainMapOntoPlusMinusOneHundred)
{
  struct MapCase
  {
    double mValue, mOutput;
  };
  const MapCase cases[] = {{-15.0, -100.0}, {-7.5, -50.0}, {0.0, 0.0}, {7.5, 50.0}, {15.0, 100.0}};
  for (int paramIdx : {kAttack, kSustain})
  {
    const RangeMap& map = paramIdx == kAttack ? vuno_test::Inspect(mPlugin).mAttackMap : vuno_test::Inspect(mPlugin).mSustainMap;
    const RangeMap& other = paramIdx == kAttack ? vuno_test::Inspect(mPlugin).mSustainMap : vuno_test::Inspect(mPlugin).mAttackMap;
    for (const MapCase& c : cases)
    {
      SetParameter(mPlugin, paramIdx, c.mValue);
      EXPECT_EQ(map.mInput.load(), c.mValue);
      EXPECT_EQ(map.mInMin.load(), -15.0);
      EXPECT_EQ(map.mInMax.load(), 15.0);
      EXPECT_EQ(map.mOutMin.load(), -100.0);
      EXPECT_EQ(map.mOutMax.load(), 100.0);
      EXPECT_EQ(map.mOutput.load(), c.mOutput) << paramIdx << " " << c.mValue;
      EXPECT_EQ(other.mOutput.load(), 0.0);
    }
    SetParameter(mPlugin, paramIdx, 0.0);
  }
}

TEST_F(EngineTest, OutputIsConvertedFromDecibels)
{
  struct OutputCase
  {
    double mDecibels, mGain;
  };
  const OutputCase cases[] = {{-15.0, 0.17782794100389228},
                              {-6.0, 0.50118723362727224},
                              {0.0, 1.0},
                              {15.0, 5.6234132519034912}};
  for (const OutputCase& c : cases)
  {
    SetParameter(mPlugin, kOutput, c.mDecibels);
    EXPECT_NEAR(vuno_test::Inspect(mPlugin).mOutputGain.load(), c.mGain, 1e-15 * c.mGain) << c.mDecibels;
  }
  SetParameter(mPlugin, kOutput, 0.0);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mOutputGain.load(), 1.0); // exactly
}

// The two switches truncate the value toward zero; only 0 and 1 change anything. Every case
// is tried from both settings, so that "unchanged" shows.
TEST_F(EngineTest, SwitchesTakeOnlyZeroAndOneAfterTruncation)
{
  struct SwitchCase
  {
    double mValue;
    int mResult; // 0, 1, or -1 for "as it was"
  };
  const SwitchCase cases[] = {{0.0, 0},          {1.0, 1},    {0.7, 0},   {-0.7, 0},
                              {1.9, 1},          {2.0, -1},   {-1.0, -1}, {kNaN, -1},
                              {kInf, -1},        {-kInf, -1}, {3e9, -1},  {4294967296.0, -1},
                              {4294967297.0, -1}};
  auto current = [this](int paramIdx)
  {
    if (paramIdx == kBypass) return int(vuno_test::Inspect(mPlugin).mEngaged.load());
    const OversampleSetting setting = vuno_test::Inspect(mPlugin).mOversample.load();
    EXPECT_EQ(setting.mOversampleLatency, setting.mOversampleFactor * 32); // a matched pair
    return setting.mOversampleFactor / 2;
  };
  for (int paramIdx : {kBypass, kOversampling})
    for (int from : {0, 1})
      for (const SwitchCase& c : cases)
      {
        SetRawValue(mPlugin, paramIdx, from);
        ASSERT_EQ(current(paramIdx), from);
        SetRawValue(mPlugin, paramIdx, c.mValue);
        EXPECT_EQ(current(paramIdx), c.mResult < 0 ? from : c.mResult)
            << "parameter " << paramIdx << " from " << from << " value " << c.mValue;
      }
}

TEST_F(EngineTest, ClampedSwitchValuesReachTheHookAsWholeNumbers)
{
  // Through the framework's own rounding 0.7 becomes 1 and 0.4 becomes 0.
  SetParameter(mPlugin, kBypass, 0.4);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mEngaged.load(), 0);
  SetParameter(mPlugin, kBypass, 0.7);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mEngaged.load(), 1);
  SetParameter(mPlugin, kOversampling, 2.0);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mOversample.load().mOversampleFactor, 2);
  EXPECT_EQ(vuno_test::Inspect(mPlugin).mOversample.load().mOversampleLatency, 64);
}

TEST_F(EngineTest, IndicesOutsideTheParameterSetChangeNothing)
{
  SetParameter(mPlugin, kAttack, 4.5);
  SetParameter(mPlugin, kOversampling, 1.0);
  StereoRun run(50);
  run.FillWithTestSignal();
  run.Process(mPlugin, 0, run.Frames());
  const std::vector<double> before = EngineSnapshot(mPlugin);
  for (int paramIdx : {5, -1, 1000, -1000})
  {
    mPlugin.OnParamValueChanged(paramIdx);
    EXPECT_EQ(EngineSnapshot(mPlugin), before) << paramIdx;
  }
}

// An infinity in either channel, or a NaN in both, sends the followers back to rest; shaping
// then carries on exactly as in an instance that never saw it.
struct NonFiniteCase
{
  const char* mName;
  double mLeft, mRight;
};

class EngineNonFinite : public testing::TestWithParam<NonFiniteCase>
{
};

TEST_P(EngineNonFinite, FollowersReturnToRestAndShapingResumes)
{
  const NonFiniteCase& c = GetParam();
  VUNO hit{iplug::HostInstanceInfo{}}, fresh{iplug::HostInstanceInfo{}};
  for (VUNO* plugin : {&hit, &fresh})
    SetParameters(*plugin, {{kAttack, 15.0}, {kSustain, 15.0}});

  // An even number of frames before the material, so that the offsets line up again.
  StereoRun before(40);
  before.FillWithTestSignal(1000);
  before.mIn[0][39] = c.mLeft;
  before.mIn[1][39] = c.mRight;
  before.Process(hit, 0, 40);
  EXPECT_EQ(vuno_test::Inspect(hit).mEnvMediumState, 0.0);
  EXPECT_EQ(vuno_test::Inspect(hit).mEnvFastState, 0.0);
  EXPECT_EQ(vuno_test::Inspect(hit).mEnvSlowState, 0.0);

  StereoRun afterHit(300), afterFresh(300);
  afterHit.FillWithTestSignal();
  afterFresh.FillWithTestSignal();
  afterHit.Process(hit, 0, 300);
  afterFresh.Process(fresh, 0, 300);

  double largestChange = 0.0;
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 300; ++i)
    {
      ASSERT_TRUE(SameBits(afterHit.mOut[ch][i], afterFresh.mOut[ch][i])) << ch << " " << i;
      largestChange =
          std::fmax(largestChange, std::fabs(afterHit.mOut[ch][i] - afterHit.mIn[ch][i]));
    }
  EXPECT_GT(largestChange, 0.01); // shaping is at work again
  EXPECT_EQ(EngineSnapshot(hit), EngineSnapshot(fresh));
}

INSTANTIATE_TEST_SUITE_P(Inputs, EngineNonFinite,
                         testing::Values(NonFiniteCase{"InfinityLeft", kInf, 0.3},
                                         NonFiniteCase{"MinusInfinityRight", 0.3, -kInf},
                                         NonFiniteCase{"InfinityBoth", kInf, -kInf},
                                         NonFiniteCase{"NaNBoth", kNaN, kNaN}),
                         [](const testing::TestParamInfo<NonFiniteCase>& test)
                         { return test.param.mName; });

TEST_F(EngineTest, NaNInOneChannelDoesNotReachTheFollowers)
{
  VUNO twin{iplug::HostInstanceInfo{}};
  StereoRun withNaN(100), withZero(100);
  withNaN.FillWithTestSignal();
  withZero.FillWithTestSignal();
  for (int i : {10, 11, 60})
  {
    withNaN.mIn[1][i] = 0.5;
    withZero.mIn[1][i] = 0.5;
    withNaN.mIn[0][i] = kNaN;
    withZero.mIn[0][i] = 0.0; // smaller than the right channel: the detector takes the right
  }
  withNaN.Process(mPlugin, 0, 100);
  withZero.Process(twin, 0, 100);
  EXPECT_EQ(EngineSnapshot(mPlugin), EngineSnapshot(twin));
  EXPECT_TRUE(std::isnan(withNaN.mOut[0][10]));
  EXPECT_TRUE(SameBits(withNaN.mOut[1][10], withZero.mOut[1][10]));
}

TEST_F(EngineTest, InPlaceBuffersGiveTheSameResult)
{
  VUNO inPlace{iplug::HostInstanceInfo{}};
  for (VUNO* plugin : {&mPlugin, &inPlace})
    SetParameters(*plugin,
                  {{kOversampling, 1.0}, {kAttack, 6.0}, {kSustain, -9.0}, {kOutput, 3.0}});
  StereoRun separate(500), shared(500);
  separate.FillWithTestSignal();
  shared.FillWithTestSignal();

  separate.ProcessInBlocks(mPlugin, {128, 5});
  for (int start = 0; start < 500; start += 128)
  {
    const int count = std::min(128, 500 - start);
    double* channels[2] = {shared.mIn[0].Data() + start, shared.mIn[1].Data() + start};
    inPlace.ProcessAudioBlock(channels, channels, count);
  }
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_TRUE(shared.mIn[c].GuardsIntact());
    for (int i = 0; i < 500; ++i)
      ASSERT_TRUE(SameBits(shared.mIn[c][i], separate.mOut[c][i])) << c << " " << i;
  }
}

TEST_F(EngineTest, ResetClearsOnlyTheFilters)
{
  SetParameter(mPlugin, kOversampling, 1.0);
  StereoRun run(77);
  run.FillWithTestSignal();
  run.Process(mPlugin, 0, run.Frames());
  const std::vector<double> before = EngineSnapshot(mPlugin);

  mPlugin.ResetProcessing();
  EXPECT_EQ(EngineSnapshot(mPlugin), before);
  for (const HalfBandFir* filter :
       {&vuno_test::Inspect(mPlugin).mUpsamplerL, &vuno_test::Inspect(mPlugin).mUpsamplerR, &vuno_test::Inspect(mPlugin).mDownsamplerL, &vuno_test::Inspect(mPlugin).mDownsamplerR})
  {
    EXPECT_EQ(filter->mOffset, 1e-15); // two calls per frame: back at its first sign
    for (int i = 0; i < HalfBandFir::kNumTaps; ++i)
      EXPECT_EQ(filter->mHistory[i], 0.0);
  }
}

} // namespace
