// The half-band filter's 129 taps worked out from their design, independently of the filter's
// own table: a Kaiser-windowed sinc (beta 9.62046, 96 dB stopband), rounded to six decimals,
// 0.5 at the centre.
#pragma once

#include <array>
#include <cmath>

namespace vuno_test
{

constexpr int kFirTaps = 129;
constexpr int kFirCentre = 64;

// Zeroth-order modified Bessel function of the first kind, by its power series.
inline double BesselI0(double x)
{
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 60; ++k)
  {
    term *= (x / 2.0) / k;
    sum += term * term;
  }
  return sum;
}

// Tap at the given distance from the centre, rounded to six decimals. The rounding keeps the
// sign of the sinc's tiny residue at even distances, which gives the zero taps their sign.
inline double KaiserTap(int distance)
{
  if (distance == 0) return 0.5;
  const double pi = 3.14159265358979323846;
  const double beta = 9.62046;
  const double m = distance;
  const double ratio = m / kFirCentre;
  const double sinc = std::sin(pi * m / 2.0) / (pi * m);
  const double window = BesselI0(beta * std::sqrt(1.0 - ratio * ratio)) / BesselI0(beta);
  return std::round(sinc * window * 1e6) / 1e6;
}

// h[0] .. h[128], symmetric about h[64].
inline std::array<double, kFirTaps> ReferenceImpulseResponse()
{
  std::array<double, kFirTaps> taps{};
  for (int i = 0; i < kFirTaps; ++i)
    taps[i] = KaiserTap(std::abs(kFirCentre - i));
  return taps;
}

} // namespace vuno_test
