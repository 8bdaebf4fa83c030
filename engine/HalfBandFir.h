// The engine's 129-tap half-band low-pass FIR: one sample in, one out per call, with an
// alternating anti-denormal offset. A plain value; one thread at a time.
#pragma once

struct HalfBandFir
{
  static constexpr int kNumTaps = 129;
  static constexpr int kCentreTap = 64;

  double mOffset;                // anti-denormal offset; its sign flips at every Process
  double mHistory[kNumTaps];     // delay line, newest first: input plus that call's offset
  double mCoeffs[kNumTaps];      // 0..64 rewritten from the table by every Process; 65..128 zero

  // Audio thread; no allocation, no lock.
  double Process(double input);
  // Zeroes the delay line and the coefficient array; the offset keeps its sign.
  void Clear();
};
