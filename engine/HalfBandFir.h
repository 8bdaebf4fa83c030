// The engine's 129-tap half-band low-pass FIR: one sample in, one out per call, with an
// alternating anti-denormal offset. A plain value; one thread at a time.
#pragma once

struct HalfBandFir
{
  static constexpr int kNumTaps = 129;
  static constexpr int kCentreTap = 64;

  // Taps 0..64 of the symmetric impulse response (tap 64 is the centre). The even taps are
  // zero with the signs they were designed with; the odd taps alternate, positive next to the
  // centre (a Kaiser-windowed sinc, beta 9.62046, rounded to six decimals).
  static constexpr double kCoefficients[kCentreTap + 1] = {
      -0.0, -0.000005, 0.0,  0.000012,  -0.0, -0.000025, -0.0, 0.000045,  -0.0, -0.000075,
      0.0,  0.000118,  0.0,  -0.00018,  -0.0, 0.000264,  -0.0, -0.000377, 0.0,  0.000524,
      -0.0, -0.000713, -0.0, 0.000954,  -0.0, -0.001255, 0.0,  0.001627,  -0.0, -0.002082,
      -0.0, 0.002635,  -0.0, -0.003301, 0.0,  0.004099,  -0.0, -0.005051, -0.0, 0.006187,
      -0.0, -0.007542, 0.0,  0.009163,  -0.0, -0.011119, 0.0,  0.013505,  -0.0, -0.01647,
      0.0,  0.020254,  -0.0, -0.025272, 0.0,  0.032309,  -0.0, -0.043056, 0.0,  0.061915,
      -0.0, -0.105047, 0.0,  0.317956,  0.5};

  double mOffset;            // anti-denormal offset; its sign flips at every call
  double mHistory[kNumTaps]; // delay line, newest first: input plus that call's offset

  // Audio thread; no allocation, no lock. One call: the filtered sample.
  double Process(double input);

  // Audio thread; no allocation, no lock. `count` calls of two filters side by side, each
  // giving exactly the results of Process: frames[2 i] goes through `left`, frames[2 i + 1]
  // through `right`, and each result replaces its input (frames holds 2 x count values).
  static void ProcessPair(HalfBandFir& left, HalfBandFir& right, double* frames, int count);

  // Zeroes the delay line; the offset keeps its sign.
  void Clear();
};
