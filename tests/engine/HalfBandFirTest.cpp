// The half-band filter against its worked values: offset handling, impulse response, gains,
// recovery from non-finite input and Clear.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HalfBandFir.h"
#include "PlainEngine.h"
#include "ReferenceTaps.h"

namespace
{
using vuno_test::kFirTaps;

HalfBandFir MakeFilter(double offset)
{
  HalfBandFir filter;
  filter.mOffset = offset;
  filter.Clear();
  return filter;
}

std::string Printed(double value, int digits)
{
  char text[64];
  std::snprintf(text, sizeof(text), "%.*g", digits, value);
  return text;
}

TEST(HalfBandFirTest, FirstCallReturnsTheOffsetForAnyFiniteInput)
{
  for (double input : {0.0, 1.0, -3.5, 1e300, -1e-300, 0.25})
  {
    HalfBandFir filter = MakeFilter(1e-15);
    EXPECT_EQ(filter.Process(input), 1e-15) << input;
    EXPECT_EQ(filter.mOffset, -1e-15) << input;
    // The input first shows in the next result, through the tap next to the end (-0.000005).
    EXPECT_EQ(filter.Process(0.0), -0.000005 * (input - 1e-15) - 1e-15) << input;
  }
}

TEST(HalfBandFirTest, ZeroInputGivesTheAlternatingOffsetResidue)
{
  HalfBandFir filter = MakeFilter(1e-15);
  const char* const first[] = {"1e-15", "-9.99995e-16", "9.99995e-16", "-1.000007e-15"};
  for (int call = 1; call <= 4; ++call)
    EXPECT_EQ(Printed(filter.Process(0.0), 7), first[call - 1]) << "call " << call;

  for (int call = 5; call < 128; ++call)
    filter.Process(0.0);
  for (int call = 128; call <= 400; ++call)
  {
    const double result = filter.Process(0.0);
    EXPECT_EQ(Printed(result, 6), call % 2 == 0 ? "-9.99994e-16" : "9.99994e-16") << call;
    EXPECT_EQ(filter.mOffset, call % 2 == 0 ? 1e-15 : -1e-15) << call;
  }
}

TEST(HalfBandFirTest, ImpulseWithoutOffsetReturnsTheTapsInOrder)
{
  const auto taps = vuno_test::ReferenceImpulseResponse();
  HalfBandFir filter = MakeFilter(0.0);
  std::vector<double> results;
  for (int call = 0; call < 300; ++call)
    results.push_back(filter.Process(call == 0 ? 1.0 : 0.0));

  for (int call = 0; call < kFirTaps; ++call)
  {
    EXPECT_EQ(results[call], taps[call]) << "call " << call;
    EXPECT_EQ(results[call], results[kFirTaps - 1 - call]) << "call " << call;
  }
  EXPECT_EQ(results[64], 0.5);
  EXPECT_EQ(results[63], 0.317956);
  EXPECT_EQ(results[1], -0.000005);
  for (int call = kFirTaps; call < 300; ++call)
    EXPECT_EQ(results[call], 0.0) << "call " << call;
}

// Steady-state responses to a repeating input, with the offset at zero: the gain at zero
// frequency, at half the call rate and (exactly) at a quarter of it.
struct SteadyStateCase
{
  const char* mName;
  std::vector<double> mInput;    // repeated
  std::vector<double> mExpected; // output at call n is mExpected[n % size]
  double mTolerance;
};

class HalfBandFirSteadyState : public testing::TestWithParam<SteadyStateCase>
{
};

TEST_P(HalfBandFirSteadyState, SettlesFromThe128thCall)
{
  const SteadyStateCase& c = GetParam();
  HalfBandFir filter = MakeFilter(0.0);
  for (int call = 0; call < 400; ++call)
  {
    const double result = filter.Process(c.mInput[call % c.mInput.size()]);
    if (call < 127) continue;
    EXPECT_NEAR(result, c.mExpected[call % c.mExpected.size()], c.mTolerance) << "call " << call;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gains, HalfBandFirSteadyState,
    testing::Values(SteadyStateCase{"Dc", {1.0}, {0.999994}, 1e-12},
                    SteadyStateCase{"Nyquist", {1.0, -1.0}, {0.000006, -0.000006}, 1e-12},
                    SteadyStateCase{"Quarter", {1.0, 0.0, -1.0, 0.0}, {0.5, 0.0, -0.5, 0.0}, 0.0}),
    [](const testing::TestParamInfo<SteadyStateCase>& test) { return test.param.mName; });

struct NonFiniteCase
{
  const char* mName;
  double mInput;
  int mNanResults; // of the 129 non-finite results
};

class HalfBandFirNonFinite : public testing::TestWithParam<NonFiniteCase>
{
};

TEST_P(HalfBandFirNonFinite, Poisons129ResultsThenRecovers)
{
  const NonFiniteCase& c = GetParam();
  HalfBandFir filter = MakeFilter(1e-15);
  for (int call = 0; call < 10; ++call)
    filter.Process(0.5);

  int nonFinite = 0, nan = 0;
  for (int call = 0; call < kFirTaps; ++call)
  {
    const double result = filter.Process(call == 0 ? c.mInput : 0.25);
    nonFinite += std::isfinite(result) ? 0 : 1;
    nan += std::isnan(result) ? 1 : 0;
  }
  EXPECT_EQ(nonFinite, kFirTaps);
  EXPECT_EQ(nan, c.mNanResults);
  for (int call = 0; call < 200; ++call)
    EXPECT_TRUE(std::isfinite(filter.Process(0.25))) << call;
}

TEST_P(HalfBandFirNonFinite, ClearRemovesItAtOnce)
{
  HalfBandFir filter = MakeFilter(1e-15);
  filter.Process(GetParam().mInput);
  filter.Process(0.0);
  filter.Clear();
  for (int call = 0; call < 200; ++call)
    EXPECT_TRUE(std::isfinite(filter.Process(0.1))) << call;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
INSTANTIATE_TEST_SUITE_P(
    Inputs, HalfBandFirNonFinite,
    testing::Values(NonFiniteCase{"NaN", std::numeric_limits<double>::quiet_NaN(), kFirTaps},
                    NonFiniteCase{"PlusInfinity", kInf, 64},
                    NonFiniteCase{"MinusInfinity", -kInf, 64}),
    [](const testing::TestParamInfo<NonFiniteCase>& test) { return test.param.mName; });

TEST(HalfBandFirTest, ClearZeroesTheHistoryAndKeepsTheOffsetSign)
{
  HalfBandFir filter = MakeFilter(1e-15);
  HalfBandFir twin = MakeFilter(1e-15);
  for (double input : {0.3, -0.7, 0.9})
  {
    filter.Process(input);
    twin.Process(input);
  }
  filter.Clear();

  EXPECT_EQ(filter.mOffset, -1e-15);
  for (int i = 0; i < kFirTaps; ++i)
  {
    EXPECT_EQ(filter.mHistory[i], 0.0) << i;
    EXPECT_FALSE(std::signbit(filter.mHistory[i])) << i;
  }

  // The alternation goes on across the clear.
  EXPECT_EQ(filter.Process(0.6), -1e-15);
  EXPECT_EQ(filter.mOffset, 1e-15);

  // After the clear the results match a filter whose history was zeroed by hand.
  for (double& sample : twin.mHistory)
    sample = 0.0;
  twin.Process(0.6);
  for (int call = 0; call < 300; ++call)
  {
    const double input = std::sin(call * 0.37);
    EXPECT_EQ(filter.Process(input), twin.Process(input)) << call;
  }
}

TEST(HalfBandFirTest, CoefficientTableCarriesTheDesignedTapsAndSignedZeros)
{
  const double* taps = HalfBandFir::kCoefficients;
  const int negativeZeros[] = {0,  4,  6,  8,  14, 16, 20, 22, 24, 28,
                               30, 32, 36, 38, 40, 44, 48, 52, 56, 60};
  for (int k = 0; k <= vuno_test::kFirCentre; ++k)
  {
    EXPECT_EQ(taps[k], vuno_test::KaiserTap(vuno_test::kFirCentre - k)) << k;
    if (k % 2 == 0 && k != vuno_test::kFirCentre)
    {
      bool negative = false;
      for (int index : negativeZeros)
        negative = negative || index == k;
      EXPECT_EQ(taps[k], 0.0) << k;
      EXPECT_EQ(std::signbit(taps[k]), negative) << k;
    }
  }
}

TEST(HalfBandFirTest, HistoryHoldsEachInputWithTheOffsetOfItsCall)
{
  HalfBandFir filter = MakeFilter(1e-15);
  for (int call = 0; call < 5; ++call)
    filter.Process(call + 1.0);
  // Newest first; the first call added -1e-15, the second +1e-15, and so on.
  EXPECT_EQ(filter.mHistory[0], 5.0 - 1e-15);
  EXPECT_EQ(filter.mHistory[1], 4.0 + 1e-15);
  EXPECT_EQ(filter.mHistory[4], 1.0 - 1e-15);
  EXPECT_EQ(filter.mHistory[5], 0.0);
}

// Every offset, zero included, over bursts and stretches of randomly signed zeros. (A window
// built so that a zero tap alone decides a zero result's sign is the next test.)
TEST(HalfBandFirTest, MatchesThePlainFilterBitForBitAtAnyOffset)
{
  for (double offset : {0.0, -0.0, 1e-15, -1e-15, 0.25})
  {
    HalfBandFir filter = MakeFilter(offset);
    vuno_test::PlainHalfBandFir plain;
    plain.mOffset = offset;
    plain.Clear();
    uint64_t hash = 1;
    for (int call = 0; call < 20000; ++call)
    {
      // Stretches of randomly signed zeros between bursts, so that whole windows are zero.
      hash = hash * 6364136223846793005u + 1442695040888963407u;
      const double zero = (hash >> 63) != 0 ? -0.0 : 0.0;
      const double input = (call / 3000) % 2 == 0 ? zero : std::sin(call * 0.7);
      const double expected = plain.Process(input);
      const double result = filter.Process(input);
      ASSERT_EQ(std::signbit(result), std::signbit(expected)) << offset << " call " << call;
      ASSERT_EQ(result, expected) << offset << " call " << call;
    }
  }
}

// A window of signed zeros where every product but one zero tap's is -0: that tap's +0 alone
// makes the sum +0, and with a zero offset the result keeps that sign.
TEST(HalfBandFirTest, AZeroTapDecidesTheSignOfAZeroResultAtAZeroOffset)
{
  double window[kFirTaps]; // newest first, as the call will see it
  for (double& sample : window)
    sample = 0.0;
  for (int k = 1; k < vuno_test::kFirCentre; k += 2)
  {
    // A positive tap needs a -0 pair for a -0 product, a negative one a +0 pair.
    const double zero = HalfBandFir::kCoefficients[k] > 0.0 ? -0.0 : 0.0;
    window[k] = zero;
    window[kFirTaps - 1 - k] = zero;
  }
  window[vuno_test::kFirCentre] = -0.0;   // 0.5 x -0
  window[2] = window[kFirTaps - 3] = 0.0; // the +0 tap 2 times a +0 pair: +0

  HalfBandFir filter = MakeFilter(-0.0); // the call's offset flips to +0
  vuno_test::PlainHalfBandFir plain;
  plain.mOffset = -0.0;
  plain.Clear();
  for (int k = 1; k < kFirTaps; ++k)
    filter.mHistory[k - 1] = plain.mHistory[k - 1] = window[k];
  const double expected = plain.Process(window[0]);
  const double result = filter.Process(window[0]);
  EXPECT_EQ(expected, 0.0);
  EXPECT_FALSE(std::signbit(expected));
  EXPECT_EQ(std::signbit(result), std::signbit(expected));
}

} // namespace
