// Two states: normalised values from 0.5 up are true, below are false; false is 0, true is 1.
#pragma once

#include <algorithm>

#include "AAX_ITaperDelegate.h"

template <typename T> class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
  }
  T GetMinimumValue() const override { return T(false); }
  T GetMaximumValue() const override { return T(true); }
  T ConstrainRealValue(T value) const override { return T(bool(value)); }
  T NormalizedToReal(double normalizedValue) const override
  {
    return T(std::clamp(normalizedValue, 0.0, 1.0) >= 0.5);
  }
  double RealToNormalized(T realValue) const override { return bool(realValue) ? 1.0 : 0.0; }
};
