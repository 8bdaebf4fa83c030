// The engine on its own: unity processing of a fresh engine, the engage switch, the oversampled
// path and the latency it asks for, the gain law, the settings' mapping, recovery from
// non-finite input, in-place buffers and the reset.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "VUNOEngine.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::Apply;
using vuno_test::EngineSnapshot;
using vuno_test::SameBits;
using vuno_test::SameFilters;
using vuno_test::Setting;
using vuno_test::StereoRun;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class EngineTest : public testing::Test
{
protected:
  VUNOEngine mEngine;
};

TEST_F(EngineTest, FreshEngineShapesWithUnityGain)
{
  StereoRun run(300);
  run.FillWithTestSignal();
  for (int i = 0; i < run.Frames(); ++i)
  {
    run.Process(mEngine, i, 1);
    ASSERT_EQ(vuno_test::Inspect(mEngine).mShapingGain, 1.0) << "frame " << i;
  }

  for (int i = 0; i < run.Frames(); ++i)
  {
    const double offset = i % 2 == 0 ? -1e-15 : 1e-15; // flipped before the first sample
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(run.mOut[c][i], ((run.mIn[c][i] + offset) - offset) * 1.0) << i << " " << c;
  }
  // The followers ran (and parted ways) while the gain stayed 1.
  EXPECT_GT(vuno_test::Inspect(mEngine).mEnvFastState, 0.0);
  EXPECT_NE(vuno_test::Inspect(mEngine).mEnvFastState, vuno_test::Inspect(mEngine).mEnvMediumState);
  EXPECT_EQ(mEngine.GetLatency(), 0);
}

TEST_F(EngineTest, EmptyBlockTouchesNoSample)
{
  mEngine.SetOversampling(1.0);
  double* none[2] = {nullptr, nullptr};
  const std::vector<double> before = EngineSnapshot(mEngine);

  mEngine.Process(none, none, 0, vuno_test::kTestSampleRate);
  EXPECT_EQ(EngineSnapshot(mEngine), before); // offset sign and followers unchanged
  mEngine.Process(none, none, -3, vuno_test::kTestSampleRate);
  EXPECT_EQ(EngineSnapshot(mEngine), before);
}

// The latency the engine asks for: 64 only while oversampling is on and the engine engaged,
// whatever the blocks in between.
TEST_F(EngineTest, AsksForSixtyFourOnlyWhileOversampledAndEngaged)
{
  struct Step
  {
    double mOversampling, mEngaged;
    int mFrames;
    int32_t mLatency;
  };
  const Step steps[] = {
      {0, 1, 32, 0}, {1, 1, 32, 64}, {1, 1, 32, 64}, {1, 0, 32, 0}, {1, 1, 0, 64},
      {0, 1, 32, 0}, {0, 0, 32, 0},  {1, 0, 32, 0},  {1, 1, 1, 64},
  };
  StereoRun run(32);
  run.FillWithTestSignal();
  for (const Step& step : steps)
  {
    mEngine.SetOversampling(step.mOversampling);
    mEngine.SetEngaged(step.mEngaged);
    EXPECT_EQ(mEngine.GetLatency(), step.mLatency); // as soon as it is set
    run.Process(mEngine, 0, step.mFrames);
    EXPECT_EQ(mEngine.GetLatency(), step.mLatency);
  }
}

TEST_F(EngineTest, DisengagedPassesTheInputBitForBitWhileTheEngineRuns)
{
  VUNOEngine engaged;
  for (VUNOEngine* engine : {&mEngine, &engaged})
    Apply(*engine,
          {{Setting::kOversampling, 1.0}, {Setting::kAttack, 12.0}, {Setting::kOutput, -6.0}});
  mEngine.SetEngaged(0.0);

  StereoRun run(400), twin(400);
  run.FillWithTestSignal();
  const double special[] = {-0.0, 4.9e-324, -2.5e-310, 1e-15, -1e-15, 123.456};
  for (int i = 0; i < 6; ++i)
    run.mIn[i % 2][50 + i] = special[i];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      twin.mIn[c][i] = run.mIn[c][i];

  run.ProcessInBlocks(mEngine, {1, 64, 7, 128});
  twin.ProcessInBlocks(engaged, {1, 64, 7, 128});

  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      ASSERT_TRUE(SameBits(run.mOut[c][i], run.mIn[c][i])) << c << " " << i;
  EXPECT_EQ(vuno_test::Inspect(mEngine).mEnvMediumState,
            vuno_test::Inspect(engaged).mEnvMediumState);
  EXPECT_EQ(vuno_test::Inspect(mEngine).mEnvFastState, vuno_test::Inspect(engaged).mEnvFastState);
  EXPECT_EQ(vuno_test::Inspect(mEngine).mEnvSlowState, vuno_test::Inspect(engaged).mEnvSlowState);
  EXPECT_EQ(vuno_test::Inspect(mEngine).mDenormalOffset,
            vuno_test::Inspect(engaged).mDenormalOffset);
  EXPECT_TRUE(SameFilters(mEngine, engaged));
  EXPECT_NE(vuno_test::Inspect(mEngine).mUpsamplerL.mHistory[0], 0.0);
  EXPECT_EQ(mEngine.GetLatency(), 0);
  EXPECT_EQ(engaged.GetLatency(), 64);
}

TEST_F(EngineTest, OversampledImpulseIsCentredSixtyFourFramesLater)
{
  mEngine.SetOversampling(1.0);
  StereoRun run(256);
  run.mIn[0][0] = 1.0;
  run.Process(mEngine, 0, run.Frames());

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
  EXPECT_EQ(mEngine.GetLatency(), 64);
}

// Oversampling switched back on after a pause: nothing from before the pause comes out, in
// whatever block the switches fall; the first switch-on of a fresh engine is unchanged.
TEST_F(EngineTest, OversamplingBackOnNeverReplaysTheFiltersContent)
{
  struct Pause
  {
    int mOnFrames, mOffFrames; // loud material with oversampling on, then silence with it off
  };
  for (const Pause pause : {Pause{150, 1}, Pause{150, 64}, Pause{40, 300}})
  {
    VUNOEngine engine;
    StereoRun loud(pause.mOnFrames);
    loud.FillWithTestSignal();
    engine.SetOversampling(1.0);
    loud.Process(engine, 0, loud.Frames());
    StereoRun silence(pause.mOffFrames + 200);
    engine.SetOversampling(0.0);
    silence.Process(engine, 0, pause.mOffFrames);
    engine.SetOversampling(1.0);
    silence.Process(engine, pause.mOffFrames, 200);

    // Digital silence in, only the anti-denormal residue out.
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < silence.Frames(); ++i)
        ASSERT_LT(std::fabs(silence.mOut[c][i]), 1e-14) << pause.mOffFrames << " " << c << " " << i;
  }

  // Oversampling first switched on after a stretch at the input rate: the same output as an
  // engine that has it on from its first frame, delayed by the stretch (the filters start
  // from their first state either way).
  VUNOEngine late, early;
  StereoRun lead(100), run(400);
  run.FillWithTestSignal();
  // At Attack and Sustain 0 the gain is 1 whatever the followers did during the lead, and the
  // lead's even length keeps the offsets in step: only the filters' first state is compared.
  lead.Process(late, 0, lead.Frames());
  late.SetOversampling(1.0);
  early.SetOversampling(1.0);
  StereoRun twin(400);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      twin.mIn[c][i] = run.mIn[c][i];
  run.Process(late, 0, run.Frames());
  twin.Process(early, 0, twin.Frames());
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < run.Frames(); ++i)
      ASSERT_TRUE(SameBits(run.mOut[c][i], twin.mOut[c][i])) << c << " " << i;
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
  VUNOEngine engine;
  engine.SetAttack(c.mAttack);
  engine.SetSustain(c.mSustain);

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
    run.Process(engine, i, 1);
    const VUNOEngineInspector state = vuno_test::Inspect(engine);
    const double expected =
        c.mExpected(state.mEnvFastRoot, state.mEnvMediumRoot, state.mEnvSlowRoot);
    ASSERT_NEAR(state.mShapingGain, expected, 1e-12 * expected) << "frame " << i;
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
  for (Setting setting : {Setting::kAttack, Setting::kSustain})
  {
    const bool attack = setting == Setting::kAttack;
    const RangeMap& map =
        attack ? vuno_test::Inspect(mEngine).mAttackMap : vuno_test::Inspect(mEngine).mSustainMap;
    const RangeMap& other =
        attack ? vuno_test::Inspect(mEngine).mSustainMap : vuno_test::Inspect(mEngine).mAttackMap;
    for (const MapCase& c : cases)
    {
      Apply(mEngine, setting, c.mValue);
      EXPECT_EQ(map.mInput.load(), c.mValue);
      EXPECT_EQ(map.mInMin.load(), -15.0);
      EXPECT_EQ(map.mInMax.load(), 15.0);
      EXPECT_EQ(map.mOutMin.load(), -100.0);
      EXPECT_EQ(map.mOutMax.load(), 100.0);
      EXPECT_EQ(map.mOutput.load(), c.mOutput) << (attack ? "attack " : "sustain ") << c.mValue;
      EXPECT_EQ(other.mOutput.load(), 0.0);
    }
    Apply(mEngine, setting, 0.0);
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
    mEngine.SetOutput(c.mDecibels);
    EXPECT_NEAR(vuno_test::Inspect(mEngine).mOutputGain.load(), c.mGain, 1e-15 * c.mGain)
        << c.mDecibels;
  }
  mEngine.SetOutput(0.0);
  EXPECT_EQ(vuno_test::Inspect(mEngine).mOutputGain.load(), 1.0); // exactly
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
  auto current = [this](Setting setting)
  {
    if (setting == Setting::kEngaged) return int(vuno_test::Inspect(mEngine).mEngaged.load());
    const OversampleSetting oversample = vuno_test::Inspect(mEngine).mOversample.Load();
    EXPECT_EQ(oversample.mOversampleLatency, oversample.mOversampleFactor * 32); // a matched pair
    return oversample.mOversampleFactor / 2;
  };
  for (Setting setting : {Setting::kEngaged, Setting::kOversampling})
    for (int from : {0, 1})
      for (const SwitchCase& c : cases)
      {
        Apply(mEngine, setting, from);
        ASSERT_EQ(current(setting), from);
        Apply(mEngine, setting, c.mValue);
        EXPECT_EQ(current(setting), c.mResult < 0 ? from : c.mResult)
            << (setting == Setting::kEngaged ? "engaged" : "oversampling") << " from " << from
            << " value " << c.mValue;
      }
}

// An infinity in either channel, or a NaN in both, sends the followers back to rest; shaping
// then carries on exactly as in an engine that never saw it.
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
  VUNOEngine hit, fresh;
  for (VUNOEngine* engine : {&hit, &fresh})
    Apply(*engine, {{Setting::kAttack, 15.0}, {Setting::kSustain, 15.0}});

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
  VUNOEngine twin;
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
  withNaN.Process(mEngine, 0, 100);
  withZero.Process(twin, 0, 100);
  EXPECT_EQ(EngineSnapshot(mEngine), EngineSnapshot(twin));
  EXPECT_TRUE(std::isnan(withNaN.mOut[0][10]));
  EXPECT_TRUE(SameBits(withNaN.mOut[1][10], withZero.mOut[1][10]));
}

TEST_F(EngineTest, InPlaceBuffersGiveTheSameResult)
{
  VUNOEngine inPlace;
  for (VUNOEngine* engine : {&mEngine, &inPlace})
    Apply(*engine, {{Setting::kOversampling, 1.0},
                    {Setting::kAttack, 6.0},
                    {Setting::kSustain, -9.0},
                    {Setting::kOutput, 3.0}});
  StereoRun separate(500), shared(500);
  separate.FillWithTestSignal();
  shared.FillWithTestSignal();

  separate.ProcessInBlocks(mEngine, {128, 5});
  for (int start = 0; start < 500; start += 128)
  {
    const int count = std::min(128, 500 - start);
    double* channels[2] = {shared.mIn[0].Data() + start, shared.mIn[1].Data() + start};
    inPlace.Process(channels, channels, count, vuno_test::kTestSampleRate);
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
  mEngine.SetOversampling(1.0);
  StereoRun run(77);
  run.FillWithTestSignal();
  run.Process(mEngine, 0, run.Frames());
  const std::vector<double> before = EngineSnapshot(mEngine);

  mEngine.Reset();
  EXPECT_EQ(EngineSnapshot(mEngine), before);
  const VUNOEngineInspector state = vuno_test::Inspect(mEngine);
  for (const HalfBandFir* filter :
       {&state.mUpsamplerL, &state.mUpsamplerR, &state.mDownsamplerL, &state.mDownsamplerR})
  {
    EXPECT_EQ(filter->mOffset, 1e-15); // two calls per frame: back at its first sign
    for (int i = 0; i < HalfBandFir::kNumTaps; ++i)
      EXPECT_EQ(filter->mHistory[i], 0.0);
  }
}

} // namespace
