// A number with Precision decimals followed by SpaceAfter blanks: "-3.50" for <double, 2, 0>,
// "1" for <int, 0, 0>.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "AAX_IDisplayDelegate.h"

template <typename T, int Precision = 2, int SpaceAfter = 0>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CNumberDisplayDelegate>(*this);
  }

  bool ValueToString(T value, std::string* outText) const override
  {
    if (!outText) return false;
    char text[64];
    // The precision comes from the template through %.*f, so Precision 2 turns -3.5 into "-3.50";
    // the unit padding is appended afterwards.
    std::snprintf(text, sizeof(text), "%.*f", Precision, double(value));
    *outText = text;
    outText->append(size_t(SpaceAfter), ' ');
    return true;
  }

  bool StringToValue(const std::string& text, T* outValue) const override
  {
    if (!outValue) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod reads only the leading number, so "2.5 dB" gives 2.5; text is refused only when no
    // number starts it and end stays at begin. For int T the cast then drops the fraction.
    const double value = std::strtod(begin, &end);
    if (end == begin) return false;
    *outValue = T(value);
    return true;
  }
};
