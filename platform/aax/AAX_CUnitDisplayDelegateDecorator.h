// Another display followed by a blank and a unit ("0.00 dB"); an empty unit adds nothing.
#pragma once

#include <utility>

#include "AAX_IDisplayDelegate.h"

template <typename T> class AAX_CUnitDisplayDelegateDecorator final : public AAX_IDisplayDelegate<T>
{
public:
  AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, std::string unit)
      : mInner(inner.Clone()), mUnit(std::move(unit))
  {
  }
  // Cloning the inner display gives each copy its own; Clone depends on this constructor, since a
  // unique_ptr member has no default copy.
  AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
      : mInner(other.mInner->Clone()), mUnit(other.mUnit)
  {
  }
  AAX_CUnitDisplayDelegateDecorator& operator=(const AAX_CUnitDisplayDelegateDecorator&) = delete;

  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CUnitDisplayDelegateDecorator>(*this);
  }

  bool ValueToString(T value, std::string* outText) const override
  {
    // Nothing is appended when the inner display fails. Unit "dB" after "0.00" gives "0.00 dB".
    if (!mInner->ValueToString(value, outText)) return false;
    if (!mUnit.empty()) *outText += " " + mUnit;
    return true;
  }

  // The unit may be left off.
  bool StringToValue(const std::string& text, T* outValue) const override
  {
    // The suffix is a blank plus the unit, so "-3.5 dB" reaches the inner display as "-3.5". Text
    // without that exact ending, and any text when the unit is empty, goes to the inner display
    // whole.
    const std::string suffix = " " + mUnit;
    if (!mUnit.empty() && text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      return mInner->StringToValue(text.substr(0, text.size() - suffix.size()), outValue);
    return mInner->StringToValue(text, outValue);
  }

private:
  std::unique_ptr<AAX_IDisplayDelegate<T>> mInner;
  std::string mUnit;
};
