// The engine written out plainly, one sample at a time, as it was before it was made fast:
// the follower coefficients recomputed for every sample, the filters' coefficient tables
// rewritten and their delay lines shifted on every call, every tap multiplied, the left
// channel before the right. Slow on purpose: the tests hold the engine to its output bit for
// bit, and the benchmark measures the engine against it.
#pragma once

#include <atomic>
#include <cstdint>

#include "VUNOEngine.h" // RangeMap, AtomicOversampleSetting

namespace vuno_test
{
// a + b and a x b where a NaN in `a` is the result whatever `b` holds. Where two NaNs meet, a
// compiler may put the operands either way round and the processor keeps the first one's NaN;
// the engine pins the order as the formulas are written, and so does this transcription.
inline double AddKeepingLeftNaN(double a, double b)
{
  return a != a ? a + a : a + b;
}
inline double MulKeepingLeftNaN(double a, double b)
{
  return a != a ? a * a : a * b;
}

// The 129-tap half-band FIR of the oversampled stage, plainly.
struct PlainHalfBandFir
{
  static constexpr int kNumTaps = 129;
  static constexpr int kCentreTap = 64;

  double mOffset;            // anti-denormal offset; its sign flips at every Process
  double mHistory[kNumTaps]; // delay line, newest first: input plus that call's offset
  double mCoeffs[kNumTaps];  // 0..64 rewritten from the table by every Process; 65..128 zero

  double Process(double input);
  // Zeroes the delay line and the coefficient array; the offset keeps its sign.
  void Clear();
};

// The same interface as VUNOEngine: settings, blocks, reset and latency.
class PlainEngine
{
public:
  PlainEngine();

  void SetAttack(double dB);
  void SetSustain(double dB);
  void SetOutput(double dB);
  void SetEngaged(double value);
  void SetOversampling(double value);

  void Process(const double* const* inputs, double* const* outputs, int nFrames, double sampleRate);
  void Reset();
  int32_t GetLatency() const;

private:
  std::atomic<double> mOutputGain{1.0};
  std::atomic<int32_t> mEngaged{1};
  AtomicOversampleSetting mOversample{OversampleSetting{0, 0}};
  RangeMap mAttackMap;
  RangeMap mSustainMap;

  double mEnvMediumB, mEnvMediumA;
  double mEnvFastB, mEnvFastA;
  double mEnvSlowB, mEnvSlowA;
  double mDetectorInput;
  double mEnvMediumRoot, mEnvFastRoot, mEnvSlowRoot;
  double mEnvMediumState, mEnvFastState, mEnvSlowState;

  double mShapingGain;
  double mOffsetInputL, mOffsetInputR;
  double mDenormalOffset;

  PlainHalfBandFir mUpsamplerL, mUpsamplerR;
  PlainHalfBandFir mDownsamplerL, mDownsamplerR;

  double mOversampledL, mOversampledR;
  double mDecimatedL, mDecimatedR;
  double mShapedL, mShapedR;

  // The filters have taken a sample since they were last cleared; the latest sample ran the
  // gain stage at the input rate. A stage that comes back from the input rate clears them.
  bool mFiltersHoldAudio = false;
  bool mStageAtInputRate = true;
};

} // namespace vuno_test
