// How a host parameter maps its real value to the 0-to-1 value that the host automates.
#pragma once

#include <memory>

template <typename T> class AAX_ITaperDelegate
{
public:
  virtual ~AAX_ITaperDelegate() = default;

  virtual std::unique_ptr<AAX_ITaperDelegate> Clone() const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T GetMaximumValue() const = 0;
  // The value limited to what the taper can give (range, precision).
  virtual T ConstrainRealValue(T value) const = 0;
  // normalizedValue is limited to 0..1 first.
  virtual T NormalizedToReal(double normalizedValue) const = 0;
  // Within 0..1 for every value.
  virtual double RealToNormalized(T realValue) const = 0;
};
