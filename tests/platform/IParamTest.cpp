// The framework's parameter: what ConfigureDouble and ConfigureInt store, clamping and
// stepping, the normalised mapping and the display texts, on parameters defined the way the
// plug-in defines its five.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "IParam.h"

namespace
{
using iplug::IParam;

// Each test gets its own fixture, so these four parameters start from their configured defaults
// every time. Attack and Output both span -15..15 dB in steps of 0.1. Bypass and Oversampling are
// whole-number switches over 0..1.
class IParamTest : public testing::Test
{
protected:
  IParamTest()
  {
    // Attack spells out every trailing argument, while Output takes the defaults. The tests expect
    // the same clamping, mapping and display from both.
    mAttack.ConfigureDouble("Attack", 0.0, -15.0, 15.0, 0.1, "dB", IParam::kFlagsNone, "",
                            IParam::ShapeLinear(), IParam::kUnitCustom, nullptr);
    mOutput.ConfigureDouble("Output", 0.0, -15.0, 15.0, 0.1, "dB");
    // Bypass defaults to 1, so a fresh fixture has it at 1; Oversampling starts at 0.
    mBypass.ConfigureInt("Bypass", 1, 0, 1, "", IParam::kFlagsNone, "");
    mOversampling.ConfigureInt("Oversampling", 0, 0, 1, "", IParam::kFlagsNone, "");
    // A value text replaces the number in GetDisplay: 0 shows "OS Off" and 1 shows "OS On",
    // whether or not the label is asked for.
    mOversampling.AddValueText(0.0, "OS Off");
    mOversampling.AddValueText(1.0, "OS On");
  }

  IParam mAttack, mOutput, mBypass, mOversampling;
};

// A parameter that was never configured must still answer every query with usable values,
// including an empty name, label and group.
TEST(IParamFreshTest, HoldsTheFrameworkDefaults)
{
  const IParam param;
  EXPECT_EQ(param.Type(), IParam::kTypeNone);
  EXPECT_EQ(param.Value(), 0.0);
  EXPECT_EQ(param.GetMin(), 0.0);
  EXPECT_EQ(param.GetMax(), 1.0);
  EXPECT_EQ(param.GetStep(), 1.0);
  EXPECT_EQ(param.GetDefault(), 0.0);
  EXPECT_EQ(param.GetUnitCode(), 21);
  EXPECT_STREQ(param.GetName(), "");
  EXPECT_STREQ(param.GetLabel(), "");
  EXPECT_STREQ(param.GetGroup(), "");
  EXPECT_EQ(param.GetNormalized(), 0.0); // a linear shape is in place
}

TEST_F(IParamTest, ClampsAndStepsIncomingValues)
{
  struct ClampCase
  {
    IParam* mParam;
    double mIn, mStored;
  };
  // Bypass 0.4 gives 0 and 0.5 gives 1, so halves step upwards. Out-of-range input lands on the
  // nearest bound. Double values such as 14.97 or 0.05 are stored as given; a step of 0.1 does not
  // snap them.
  const ClampCase cases[] = {
      {&mBypass, 0.4, 0.0},         {&mBypass, 0.5, 1.0},     {&mBypass, 0.7, 1.0},
      {&mBypass, -0.5, 0.0},        {&mBypass, 7.0, 1.0},     {&mOversampling, 0.49, 0.0},
      {&mAttack, 20.0, 15.0},       {&mAttack, -20.0, -15.0}, {&mAttack, 14.97, 14.97},
      {&mOutput, 3.14159, 3.14159}, {&mOutput, -15.0, -15.0}, {&mOutput, 0.05, 0.05},
  };
  for (const ClampCase& c : cases)
  {
    c.mParam->Set(c.mIn);
    EXPECT_EQ(c.mParam->Value(), c.mStored) << c.mParam->GetName() << " " << c.mIn;
  }
}

TEST_F(IParamTest, StepsRoundHalvesAwayFromZero)
{
  IParam stepped;
  stepped.ConfigureInt("Steps", 0, -5, 5);
  // -0.5 becomes -1 and 2.5 becomes 3, so rounding is symmetric about zero. Rounding with floor(x
  // + 0.5) would give 0 for -0.5.
  const double cases[][2] = {{2.5, 3.0}, {-2.5, -3.0}, {-0.5, -1.0}, {0.49, 0.0}, {-4.51, -5.0}};
  for (const auto& c : cases)
  {
    stepped.Set(c[0]);
    EXPECT_EQ(stepped.Value(), c[1]) << c[0];
  }
}

TEST_F(IParamTest, NormalisedValuesMapThroughTheLinearShape)
{
  struct NormalCase
  {
    double mNormalized, mValue;
  };
  // With the linear shape, value = min + n * (max - min). For example, 0.25 gives -15 + 0.25 * 30
  // = -7.5, and GetNormalized maps each of these values back exactly.
  const NormalCase cases[] = {{0.0, -15.0}, {0.5, 0.0}, {1.0, 15.0}, {0.25, -7.5}};
  for (const NormalCase& c : cases)
  {
    mAttack.SetNormalized(c.mNormalized);
    EXPECT_EQ(mAttack.Value(), c.mValue) << c.mNormalized;
    EXPECT_EQ(mAttack.GetNormalized(), c.mNormalized) << c.mNormalized;
  }
  // Out of range both ways: the value is clamped, the normalised value limited to 0..1.
  mAttack.SetNormalized(1.5);
  EXPECT_EQ(mAttack.Value(), 15.0);
  EXPECT_EQ(mAttack.NormalizeValue(40.0), 1.0);
  EXPECT_EQ(mAttack.NormalizeValue(-40.0), 0.0);
  // For Bypass, normalised 0.6 is 0.6 in the 0..1 range and steps to 1. Its normalised default is
  // 1 because the plain default is the top of the range.
  mBypass.SetNormalized(0.6);
  EXPECT_EQ(mBypass.Value(), 1.0);
  EXPECT_EQ(mBypass.GetDefault(true), 1.0);
}

TEST_F(IParamTest, DisplayTexts)
{
  struct DisplayCase
  {
    const IParam* mParam;
    double mValue;
    bool mWithLabel;
    const char* mText;
  };
  // Doubles print with as many decimals as the step needs, one for 0.1, so 12.34 shows as 12.3.
  // The label is appended after a space only when asked for. Whole-number parameters without value
  // texts print the bare integer.
  const DisplayCase cases[] = {
      {&mAttack, -3.5, true, "-3.5 dB"},
      {&mAttack, -3.5, false, "-3.5"},
      {&mOutput, 12.34, true, "12.3 dB"},
      {&mOutput, 0.0, true, "0.0 dB"},
      {&mOversampling, 0.0, true, "OS Off"},
      {&mOversampling, 1.0, false, "OS On"},
      {&mBypass, 0.0, true, "0"},
      {&mBypass, 1.0, false, "1"},
  };
  for (const DisplayCase& c : cases)
    EXPECT_EQ(c.mParam->GetDisplay(c.mValue, c.mWithLabel), c.mText)
        << c.mParam->GetName() << " " << c.mValue;

  // GetDisplay without a value formats whatever Set last stored.
  mAttack.Set(-7.3);
  EXPECT_EQ(mAttack.GetDisplay(true), "-7.3 dB"); // the current value
}

TEST(IParamDecimalsTest, CountedFromTheStep)
{
  struct DecimalsCase
  {
    double mStep;
    int mDecimals;
  };
  // The decimals follow the step's fractional digits: 0.25 needs two and 0.125 needs three. A step
  // of 1e-9 still yields six.
  const DecimalsCase cases[] = {{1.0, 0},  {2.0, 0},  {0.5, 1},   {0.1, 1},
                                {0.01, 2}, {0.25, 2}, {0.125, 3}, {1e-9, 6}};
  for (const DecimalsCase& c : cases)
  {
    IParam param;
    param.ConfigureDouble("p", 0.0, 0.0, 10.0, c.mStep);
    EXPECT_EQ(param.GetDecimals(), c.mDecimals) << c.mStep;
  }
}

TEST(IParamConfigureTest, ConfigureIntStoresASteppedWholeNumberParameter)
{
  IParam param;
  // A default of 5 lies above the maximum of 3. The stored default keeps 5 while the current value
  // is clamped. ConfigureInt adds kFlagStepped to the flags passed in.
  param.ConfigureInt("Count", 5, 0, 3, "x", IParam::kFlagCannotAutomate, "Group");
  EXPECT_EQ(param.Type(), IParam::kTypeInt);
  EXPECT_EQ(param.Value(), 3.0); // the default, clamped
  EXPECT_EQ(param.GetDefault(), 5.0);
  EXPECT_EQ(param.GetMin(), 0.0);
  EXPECT_EQ(param.GetMax(), 3.0);
  EXPECT_EQ(param.GetStep(), 1.0);
  EXPECT_EQ(param.GetDecimals(), 0);
  EXPECT_EQ(param.GetFlags(), IParam::kFlagCannotAutomate | IParam::kFlagStepped);
  EXPECT_FALSE(param.GetCanAutomate());
  EXPECT_EQ(param.GetUnitCode(), 21);
  EXPECT_STREQ(param.GetLabel(), "x");
  EXPECT_STREQ(param.GetGroup(), "Group");
}

TEST(IParamConfigureTest, ConfigureDoubleKeepsAnEarlierKindAndWidensAnEmptyRange)
{
  IParam param;
  param.ConfigureInt("Kind", 0, 0, 1);
  // A range of 2..2.05 is narrower than one step of 0.1, so the maximum is raised to min + step,
  // 2.1. The type from the earlier ConfigureInt is kept.
  param.ConfigureDouble("Kind", 0.0, 2.0, 2.05, 0.1);
  EXPECT_EQ(param.Type(), IParam::kTypeInt); // a kind once set stays
  EXPECT_EQ(param.GetMax(), 2.0 + 0.1);      // at least one step above the minimum
  EXPECT_EQ(param.Value(), 2.0);
  EXPECT_EQ(param.GetFlags(), 0);

  IParam longName;
  longName.ConfigureDouble("A name much longer than thirty-one characters", 0.0, 0.0, 1.0, 0.1,
                           "a label that is also rather long");
  // The name and the label are both cut to their first 31 characters.
  EXPECT_EQ(std::string(longName.GetName()).size(), 31u);
  EXPECT_EQ(std::string(longName.GetLabel()).size(), 31u);
}

TEST(IParamConfigureTest, ValueTextsAreKeptInOrderAndCutToThirtyOneCharacters)
{
  IParam param;
  param.ConfigureInt("Mode", 0, 0, 2);
  // Texts exist only for 2 and 0. Value 1 has none, so GetValueText returns null for it and the
  // display falls back to the number.
  param.AddValueText(2.0, "Two");
  param.AddValueText(0.0, "A display text longer than thirty-one characters");
  ASSERT_EQ(param.NumValueTexts(), 2);
  EXPECT_STREQ(param.GetValueText(2.0), "Two");
  EXPECT_EQ(std::string(param.GetValueText(0.0)).size(), 31u);
  EXPECT_EQ(param.GetValueText(1.0), nullptr);
  EXPECT_EQ(param.GetDisplay(1.0, true), "1");
}

} // namespace
