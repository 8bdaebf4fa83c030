// Numbers on the command line, one rule for every option and value: a decimal number as a user
// writes it, an optional sign, digits with an optional point and an optional exponent ("6",
// "+6", "-3.5", ".5", "1e-3"), and nothing around it: no blanks, no hexadecimal, no "inf" or
// "nan". Whole numbers (frames, blocks, DPI) are a sign and digits alone. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vunohost
{

bool IsDecimalNumber(const std::string& text);
bool IsWholeNumber(const std::string& text);

// The nearest double to a decimal number: an infinity beyond the doubles' range ("1e309"),
// so that a range check names it as outside. Throws UsageError `OPTION: "TEXT" is not a
// number` for any other text.
double DecimalNumber(const std::string& text, const std::string& option);

// The value of a whole number; empty when it lies beyond the range of int64_t. Call only for
// a text that IsWholeNumber.
std::optional<int64_t> WholeNumberValue(const std::string& text);
// The value of a whole number. Throws UsageError `OPTION: "TEXT" is not a whole number`, or
// `OPTION: TEXT is too large` (or too small) beyond the range of int64_t.
int64_t WholeNumber(const std::string& text, const std::string& option);

} // namespace vunohost
