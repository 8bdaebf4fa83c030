// A translation unit of its own, as the filter had before: the engine's loop calls it, never
// inlines it. Where two NaNs meet, the left operand's NaN wins, as in the engine.
#include "PlainEngine.h"

#include "FloatingPointContract.h" // the engine's floating-point rules hold here too

namespace vuno_test
{
namespace
{
// Taps 0..64 of the symmetric impulse response, centre last, zero taps with their signs.
constexpr double kCoefficients[PlainHalfBandFir::kCentreTap + 1] = {
    -0.0, -0.000005, 0.0,  0.000012,  -0.0, -0.000025, -0.0, 0.000045,  -0.0, -0.000075,
    0.0,  0.000118,  0.0,  -0.00018,  -0.0, 0.000264,  -0.0, -0.000377, 0.0,  0.000524,
    -0.0, -0.000713, -0.0, 0.000954,  -0.0, -0.001255, 0.0,  0.001627,  -0.0, -0.002082,
    -0.0, 0.002635,  -0.0, -0.003301, 0.0,  0.004099,  -0.0, -0.005051, -0.0, 0.006187,
    -0.0, -0.007542, 0.0,  0.009163,  -0.0, -0.011119, 0.0,  0.013505,  -0.0, -0.01647,
    0.0,  0.020254,  -0.0, -0.025272, 0.0,  0.032309,  -0.0, -0.043056, 0.0,  0.061915,
    -0.0, -0.105047, 0.0,  0.317956,  0.5};

} // namespace

double PlainHalfBandFir::Process(double input)
{
  const double offset = -mOffset;
  mOffset = offset;

  for (int k = 0; k <= kCentreTap; ++k)
    mCoeffs[k] = kCoefficients[k];

  for (int i = kNumTaps - 1; i >= 1; --i)
    mHistory[i] = mHistory[i - 1];
  mHistory[0] = input + offset;

  double sum = mCoeffs[0] * AddKeepingLeftNaN(mHistory[0], mHistory[kNumTaps - 1]);
  for (int k = 1; k < kCentreTap; ++k)
    sum = AddKeepingLeftNaN(sum, mCoeffs[k] *
                                     AddKeepingLeftNaN(mHistory[k], mHistory[kNumTaps - 1 - k]));
  sum = AddKeepingLeftNaN(sum, mCoeffs[kCentreTap] * mHistory[kCentreTap]);

  return sum - offset;
}

void PlainHalfBandFir::Clear()
{
  for (int i = 0; i < kNumTaps; ++i)
  {
    mHistory[i] = 0.0;
    mCoeffs[i] = 0.0;
  }
}

} // namespace vuno_test
