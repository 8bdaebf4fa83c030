// The host's one rule for numbers on the command line: decimal as a user writes it, nothing
// around it; whole numbers are a sign and digits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostErrors.h"
#include "NumberText.h"

namespace vuno_test
{

namespace
{
TEST(NumberTextTest, OnlyPlainDecimalNumbersAreNumbers)
{
  const struct
  {
    const char* mText;
    bool mDecimal;
    bool mWhole;
  } cases[] = {
      {"6", true, true},       {"+6", true, true},         {"-6", true, true},
      {"0", true, true},       {"-0", true, true},         {"007", true, true},
      {"6.", true, false},     {".5", true, false},        {"-3.25", true, false},
      {"1e3", true, false},    {"1E-3", true, false},      {"+2.5e+2", true, false},
      {"", false, false},      {" 6", false, false},       {"6 ", false, false},
      {"\t6", false, false},   {"6\n", false, false},      {"0x6", false, false},
      {"0x1p3", false, false}, {"inf", false, false},      {"-infinity", false, false},
      {"nan", false, false},   {"+", false, false},        {"-", false, false},
      {".", false, false},     {"+.", false, false},       {"e3", false, false},
      {"1e", false, false},    {"1e+", false, false},      {"1.2.3", false, false},
      {"1,5", false, false},   {"++6", false, false},      {"6dB", false, false},
      {"1_000", false, false}, {"\xd9\xa1", false, false}, // ARABIC-INDIC DIGIT ONE
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(std::string("\"") + test.mText + "\"");
    EXPECT_EQ(vunohost::IsDecimalNumber(test.mText), test.mDecimal);
    EXPECT_EQ(vunohost::IsWholeNumber(test.mText), test.mWhole);
  }
}

TEST(NumberTextTest, ValuesAreTheNearestAndBeyondTheRangeInfinite)
{
  const double infinity = std::numeric_limits<double>::infinity();
  const struct
  {
    const char* mText;
    double mValue;
  } cases[] = {
      {"+6", 6.0},         {"-3.5", -3.5},        {".5", 0.5},     {"6.", 6.0}, {"1e3", 1000.0},
      {"1e309", infinity}, {"-1e309", -infinity}, {"1e-400", 0.0}, // below the smallest double: the
                                                                   // nearest value, not an error
  };
  for (const auto& test : cases)
    EXPECT_EQ(vunohost::DecimalNumber(test.mText, "--attack"), test.mValue) << test.mText;
}

TEST(NumberTextTest, WholeNumbersHoldAsFarAsInt64AndSayWhyNot)
{
  EXPECT_EQ(vunohost::WholeNumber("+64", "--block"), 64);
  EXPECT_EQ(vunohost::WholeNumber("9223372036854775807", "--block"),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(vunohost::WholeNumber("-9223372036854775808", "--block"),
            std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(vunohost::WholeNumberValue("9223372036854775808").has_value());
  EXPECT_FALSE(vunohost::WholeNumberValue("-9223372036854775809").has_value());

  const struct
  {
    const char* mText;
    const char* mMessage;
  } refused[] = {
      {"0x10", "--block: \"0x10\" is not a whole number"},
      {" 64", "--block: \" 64\" is not a whole number"},
      {"64.0", "--block: \"64.0\" is not a whole number"},
      {"1e2", "--block: \"1e2\" is not a whole number"},
      {"99999999999999999999", "--block: 99999999999999999999 is too large"},
      {"-99999999999999999999", "--block: -99999999999999999999 is too small"},
  };
  for (const auto& test : refused)
  {
    SCOPED_TRACE(test.mText);
    try
    {
      vunohost::WholeNumber(test.mText, "--block");
      ADD_FAILURE() << "accepted";
    }
    catch (const vunohost::UsageError& error)
    {
      EXPECT_STREQ(error.what(), test.mMessage);
    }
  }
}
} // namespace

} // namespace vuno_test
