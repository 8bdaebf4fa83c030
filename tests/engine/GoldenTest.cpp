// Golden output: the engine against a naive transient shaper written here from the formulas
// (its own followers, gain law and a ring-buffer FIR built from the designed taps), bit for
// bit, over a few thousand frames cut into uneven blocks, with settings changed along the way.
#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ReferenceTaps.h"
#include "VUNOEngine.h"

namespace
{
using vuno_test::SameBits;
using vuno_test::Setting;
using vuno_test::StereoRun;

// A direct-form FIR over a ring of past inputs, each stored with the call's alternating offset.
class ReferenceFir
{
public:
  double Filter(double input)
  {
    mOffset = -mOffset;
    mNewest = (mNewest + 1) % vuno_test::kFirTaps;
    mPast[mNewest] = input + mOffset;
    // Symmetric pairs, outermost first, each pair summed before its multiplication.
    double sum = mTaps[0] * (Past(0) + Past(128));
    for (int k = 1; k < 64; ++k)
      sum += mTaps[k] * (Past(k) + Past(128 - k));
    sum += mTaps[64] * Past(64);
    return sum - mOffset;
  }

  // Forgets every past input; the offset keeps its sign.
  void Clear() { mPast.fill(0.0); }

private:
  // The input of `age` calls ago.
  double Past(int age) const
  {
    return mPast[(mNewest - age + vuno_test::kFirTaps) % vuno_test::kFirTaps];
  }

  std::array<double, vuno_test::kFirTaps> mTaps = vuno_test::ReferenceImpulseResponse();
  std::array<double, vuno_test::kFirTaps> mPast{};
  int mNewest = 0;
  double mOffset = 1e-15;
};

struct ReferenceSettings
{
  double mAttackDb = 0.0, mSustainDb = 0.0, mOutputDb = 0.0;
  bool mEngaged = true, mOversampled = false;
  double mSampleRate = 48000.0;
};

// The transient shaper, sample by sample, as its description reads.
class ReferenceShaper
{
public:
  void Frame(double inL, double inR, double& outL, double& outR)
  {
    const double fs = mSettings.mSampleRate;
    mOffset = -mOffset;
    const double l = inL + mOffset;
    const double r = inR + mOffset;
    const double peak = std::fmax(std::fabs(l), std::fabs(r));

    // One-pole followers: new = peak (1 - d) + d old, with d = e^(-k / fs).
    double roots[3];
    const double rates[3] = {30.0, 1250.0, 3.0}; // medium, fast, slow
    for (int f = 0; f < 3; ++f)
    {
      const double d = std::exp(-rates[f] / fs);
      mState[f] = peak * (1.0 - d) + d * mState[f];
      if (!std::isfinite(mState[f])) mState[f] = 0.0;
      roots[f] = std::sqrt(mState[f]);
    }
    const double attackRatio = std::fmax(roots[1] / roots[0], 1.0);
    const double sustainRatio = std::fmax(roots[2] / roots[0], 1.0);
    mLargestAttackRatio = std::fmax(mLargestAttackRatio, attackRatio);
    mLargestSustainRatio = std::fmax(mLargestSustainRatio, sustainRatio);
    const double attackAmount = (mSettings.mAttackDb + 15.0) / 30.0 * 200.0 - 100.0;
    const double sustainAmount = (mSettings.mSustainDb + 15.0) / 30.0 * 200.0 - 100.0;
    const double gain = std::exp(std::log(attackRatio) * (attackAmount / 100.0)) *
                        std::exp(std::log(sustainRatio) * (sustainAmount / 50.0));

    double shapedL = gain * l, shapedR = gain * r;
    if (mSettings.mOversampled && !mWasOversampled && mFiltersHoldAudio)
      for (ReferenceFir* fir : {&mUpL, &mUpR, &mDownL, &mDownR})
        fir->Clear(); // back from the input rate: nothing of the earlier run comes out
    mWasOversampled = mSettings.mOversampled;
    if (mSettings.mOversampled)
    {
      mFiltersHoldAudio = true;
      shapedL = Oversampled(l, gain, mUpL, mDownL);
      shapedR = Oversampled(r, gain, mUpR, mDownR);
    }
    const double outputGain = std::pow(10.0, mSettings.mOutputDb / 20.0);
    outL = mSettings.mEngaged ? (shapedL - mOffset) * outputGain : inL;
    outR = mSettings.mEngaged ? (shapedR - mOffset) * outputGain : inR;
  }

  ReferenceSettings mSettings;
  double mLargestAttackRatio = 1.0, mLargestSustainRatio = 1.0;

private:
  // Zero-stuffed to twice the rate, gain at that rate, decimated; the first of each pair kept.
  static double Oversampled(double x, double gain, ReferenceFir& up, ReferenceFir& down)
  {
    const double kept = down.Filter(2.0 * up.Filter(x) * gain);
    down.Filter(2.0 * up.Filter(0.0) * gain);
    return kept;
  }

  double mOffset = 1e-15;
  double mState[3] = {0.0, 0.0, 0.0};
  bool mWasOversampled = false, mFiltersHoldAudio = false;
  ReferenceFir mUpL, mUpR, mDownL, mDownR;
};

struct Change
{
  int mFrame;
  Setting mSetting;
  double mValue;
};

struct GoldenCase
{
  const char* mName;
  std::vector<Change> mChanges; // in frame order; frame 0 is before the first block
  double mSampleRate = vuno_test::kTestSampleRate;
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
  *os << c.mName;
}

void Apply(ReferenceSettings& settings, const Change& change)
{
  switch (change.mSetting)
  {
  case Setting::kAttack:
    settings.mAttackDb = change.mValue;
    break;
  case Setting::kSustain:
    settings.mSustainDb = change.mValue;
    break;
  case Setting::kOutput:
    settings.mOutputDb = change.mValue;
    break;
  case Setting::kEngaged:
    settings.mEngaged = change.mValue != 0.0;
    break;
  case Setting::kOversampling:
    settings.mOversampled = change.mValue != 0.0;
    break;
  }
}

class EngineGolden : public testing::TestWithParam<GoldenCase>
{
};

TEST_P(EngineGolden, MatchesTheReferenceBitForBit)
{
  const GoldenCase& c = GetParam();
  // Bursts, then the same material 34 dB down: the onsets drive the attack ratio, the fade
  // leaves the slow follower above the medium one and drives the sustain ratio.
  constexpr int kFrames = 10000;
  StereoRun run(kFrames);
  run.FillWithTestSignal();
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 4000; i < kFrames; ++i)
      run.mIn[ch][i] *= 0.02;

  // The reference, frame by frame.
  ReferenceShaper reference;
  reference.mSettings.mSampleRate = c.mSampleRate;
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  size_t next = 0;
  for (int i = 0; i < kFrames; ++i)
  {
    for (; next < c.mChanges.size() && c.mChanges[next].mFrame == i; ++next)
      Apply(reference.mSettings, c.mChanges[next]);
    reference.Frame(run.mIn[0][i], run.mIn[1][i], expected[0][i], expected[1][i]);
  }
  // The material exercises both halves of the gain law.
  EXPECT_GT(reference.mLargestAttackRatio, 1.5);
  EXPECT_GT(reference.mLargestSustainRatio, 1.5);

  // The engine, in uneven blocks that end where a setting changes.
  VUNOEngine engine;
  const int blockSizes[] = {1, 2, 3, 64, 65, 7, 128, 13};
  next = 0;
  for (int start = 0, b = 0; start < kFrames; ++b)
  {
    for (; next < c.mChanges.size() && c.mChanges[next].mFrame == start; ++next)
      vuno_test::Apply(engine, c.mChanges[next].mSetting, c.mChanges[next].mValue);
    int end = std::min(kFrames, start + blockSizes[b % 8]);
    if (next < c.mChanges.size()) end = std::min(end, c.mChanges[next].mFrame);
    run.Process(engine, start, end - start, c.mSampleRate);
    start = end;
  }

  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < kFrames; ++i)
      ASSERT_TRUE(SameBits(run.mOut[ch][i], expected[ch][i]))
          << "channel " << ch << " frame " << i << ": " << run.mOut[ch][i] << " vs "
          << expected[ch][i];
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EngineGolden,
    testing::Values(
        GoldenCase{"Defaults", {}},
        GoldenCase{"AttackUpSustainDown",
                   {{0, Setting::kAttack, 9.0}, {0, Setting::kSustain, -6.0}}},
        GoldenCase{"Oversampled", {{0, Setting::kOversampling, 1.0}}},
        GoldenCase{"OutputDown", {{0, Setting::kOutput, -15.0}}},
        GoldenCase{"Disengaged", {{0, Setting::kEngaged, 0.0}, {0, Setting::kAttack, 9.0}}},
        GoldenCase{"EverythingOversampled",
                   {{0, Setting::kAttack, -12.5},
                    {0, Setting::kSustain, 14.0},
                    {0, Setting::kOutput, 4.2},
                    {0, Setting::kOversampling, 1.0}}},
        // Oversampling off and on again: the filters start cleared each time it comes back.
        GoldenCase{"ChangesAlongTheWay",
                   {{0, Setting::kOversampling, 1.0},
                    {100, Setting::kAttack, 15.0},
                    {150, Setting::kOversampling, 0.0},
                    {230, Setting::kEngaged, 0.0},
                    {260, Setting::kEngaged, 1.0},
                    {300, Setting::kOversampling, 1.0},
                    {301, Setting::kSustain, -15.0},
                    {450, Setting::kOutput, 15.0},
                    {451, Setting::kAttack, -15.0},
                    {7000, Setting::kSustain, 15.0},
                    {7500, Setting::kOversampling, 0.0},
                    {8000, Setting::kSustain, 7.3},
                    {8001, Setting::kOversampling, 1.0}}},
        // The follower coefficients come from the block's rate.
        GoldenCase{"At44100", {{0, Setting::kAttack, 7.0}, {0, Setting::kSustain, 11.0}}, 44100.0},
        GoldenCase{"At32000Oversampled",
                   {{0, Setting::kAttack, -5.0},
                    {0, Setting::kSustain, 9.0},
                    {0, Setting::kOversampling, 1.0}},
                   32000.0}),
    [](const testing::TestParamInfo<GoldenCase>& test) { return test.param.mName; });

} // namespace
