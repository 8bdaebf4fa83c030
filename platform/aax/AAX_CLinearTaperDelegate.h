// A straight line between minimum and maximum. RealPrecision > 0 rounds real values to steps
// of 1 / RealPrecision (1 gives whole numbers); 0 keeps them as they are.
#pragma once

#include <algorithm>
#include <cmath>

#include "AAX_ITaperDelegate.h"

// Every result passes through Constrain, so ConstrainRealValue, NormalizedToReal and the value
// RealToNormalized measures all land on the same rounding grid and inside the range.
template <typename T, int RealPrecision = 1000>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
  AAX_CLinearTaperDelegate(T minValue, T maxValue) : mMinValue(minValue), mMaxValue(maxValue) {}

  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CLinearTaperDelegate>(*this);
  }
  T GetMinimumValue() const override { return mMinValue; }
  T GetMaximumValue() const override { return mMaxValue; }

  T ConstrainRealValue(T value) const override { return T(Constrain(double(value))); }

  T NormalizedToReal(double normalizedValue) const override
  {
    // Out-of-range input is clamped first; with RealPrecision 1, min 0 and max 10, 0.25 gives 2.5,
    // which std::round takes to 3.
    const double n = std::clamp(normalizedValue, 0.0, 1.0);
    return T(Constrain(double(mMinValue) + n * (double(mMaxValue) - double(mMinValue))));
  }

  double RealToNormalized(T realValue) const override
  {
    const double range = double(mMaxValue) - double(mMinValue);
    // Equal ends would divide by zero, so every value then maps to 0.
    if (range == 0.0) return 0.0;
    return std::clamp((Constrain(double(realValue)) - double(mMinValue)) / range, 0.0, 1.0);
  }

private:
  double Constrain(double value) const
  {
    if constexpr (RealPrecision > 0) value = std::round(value * RealPrecision) / RealPrecision;
    // Ordering the ends lets a taper built with minValue above maxValue still clamp between them;
    // clamping after rounding keeps results inside the ends even when an end lies off the grid.
    const double lo = std::min(double(mMinValue), double(mMaxValue));
    const double hi = std::max(double(mMinValue), double(mMaxValue));
    return std::clamp(value, lo, hi);
  }

  T mMinValue;
  T mMaxValue;
};
