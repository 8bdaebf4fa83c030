// The taper of a host parameter that mirrors a framework parameter: it maps through the
// framework parameter's own shape, minimum and maximum (and its clamp), so that the host's
// normalised value means what the editor's does.
#pragma once

#include <algorithm>

#include "AAX_ITaperDelegate.h"
#include "IParam.h"

namespace iplug
{

template <typename T> class AAX_CIPlugTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
  // param must outlive the taper (both belong to the same plug-in instance).
  explicit AAX_CIPlugTaperDelegate(const IParam& param) : mParam(param) {}

  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CIPlugTaperDelegate>(*this);
  }
  T GetMinimumValue() const override { return T(mParam.GetMin()); }
  T GetMaximumValue() const override { return T(mParam.GetMax()); }
  T ConstrainRealValue(T value) const override { return T(mParam.ClampValue(double(value))); }
  T NormalizedToReal(double normalizedValue) const override
  {
    return T(mParam.DenormalizeValue(std::clamp(normalizedValue, 0.0, 1.0)));
  }
  double RealToNormalized(T realValue) const override
  {
    return mParam.NormalizeValue(double(realValue));
  }

private:
  const IParam& mParam;
};

} // namespace iplug
