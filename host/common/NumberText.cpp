#include "NumberText.h"

#include <cerrno>
#include <cstdlib>

#include "HostErrors.h"

namespace vunohost
{

namespace
{
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Moves `at` past a run of digits; returns how many there were.
size_t SkipDigits(const std::string& text, size_t& at)
{
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  return at - start;
}

void SkipSign(const std::string& text, size_t& at)
{
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}
} // namespace

bool IsDecimalNumber(const std::string& text)
{
  size_t at = 0;
  SkipSign(text, at);
  size_t digits = SkipDigits(text, at);
  if (at < text.size() && text[at] == '.')
  {
    ++at;
    digits += SkipDigits(text, at);
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
  {
    ++at;
    SkipSign(text, at);
    if (SkipDigits(text, at) == 0) return false;
  }
  return at == text.size();
}

bool IsWholeNumber(const std::string& text)
{
  size_t at = 0;
  SkipSign(text, at);
  return SkipDigits(text, at) > 0 && at == text.size();
}

double DecimalNumber(const std::string& text, const std::string& option)
{
  if (!IsDecimalNumber(text)) throw UsageError(option + ": \"" + text + "\" is not a number");
  // The text is plain decimal, which strtod reads alike in every locale the host runs in (it
  // never sets one); beyond the range it gives an infinity, below it the nearest tiny value.
  return std::strtod(text.c_str(), nullptr);
}

std::optional<int64_t> WholeNumberValue(const std::string& text)
{
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return int64_t(value);
}

int64_t WholeNumber(const std::string& text, const std::string& option)
{
  if (!IsWholeNumber(text)) throw UsageError(option + ": \"" + text + "\" is not a whole number");
  const std::optional<int64_t> value = WholeNumberValue(text);
  if (!value)
    throw UsageError(option + ": " + text + (text[0] == '-' ? " is too small" : " is too large"));
  return *value;
}

} // namespace vunohost
