// The host's one rule for numbers on the command line: decimal as a user writes it, nothing
// around it; whole numbers are a sign and digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Bit for bit the double that strtod makes of the text, in the C locale: values that are not
// exact in binary catch a parse that rounds on its own (digit by digit, or through pow).
TEST(NumberTextTest, ValuesAreTheNearestDoubleAndBeyondTheRangeInfinite)
{
  const char* const texts[] = {
      "+6",
      "-3.5",
      ".5",
      "6.",
      "1e3",
      "0.1",
      "1e-3",
      "-3.3333",
      "0.3",
      "14.99999999999999999",
      "123456789012345678901234567890",
      "2.2250738585072011e-308", // rounds across the smallest normal double
      "4.9e-324",                // the smallest subnormal
      "1e309",
      "-1e309", // beyond the largest double: infinite
      "1e-400", // below the smallest double: the nearest value, 0, not an error
  };
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    const double value = vunohost::DecimalNumber(text, "--attack");
    const double expected = std::strtod(text, nullptr);
    uint64_t valueBits = 0, expectedBits = 0;
    std::memcpy(&valueBits, &value, sizeof(value));
    std::memcpy(&expectedBits, &expected, sizeof(expected));
    EXPECT_EQ(valueBits, expectedBits) << value << " against " << expected;
  }
  EXPECT_EQ(vunohost::DecimalNumber("1e309", "--attack"), std::numeric_limits<double>::infinity());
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
