// The transient-shaping engine: the parameter hook, the block processing and the reset.
#include <cmath>
#include <cstdint>

#include "VUNO.h"

// The audio thread reads the settings without ever waiting on a lock.
static_assert(std::atomic<double>::is_always_lock_free, "settings must be lock-free atomics");
static_assert(std::atomic<int32_t>::is_always_lock_free, "settings must be lock-free atomics");
static_assert(std::atomic<OversampleSetting>::is_always_lock_free,
              "the oversampling pair must be one lock-free atomic");

namespace
{
// Rate constants of the three peak followers, per second.
constexpr double kMediumRate = 30.0;
constexpr double kFastRate = 1250.0;
constexpr double kSlowRate = 3.0;

constexpr double kMapInMin = -15.0, kMapInMax = 15.0;   // dB
constexpr double kMapOutMin = -100.0, kMapOutMax = 100.0;

constexpr double kAttackDivisor = 100.0;
constexpr double kSustainDivisor = 50.0;

void SetRangeMap(RangeMap& map, double value)
{
  map.mInput.store(value, std::memory_order_relaxed);
  map.mInMin.store(kMapInMin, std::memory_order_relaxed);
  map.mInMax.store(kMapInMax, std::memory_order_relaxed);
  map.mOutMin.store(kMapOutMin, std::memory_order_relaxed);
  map.mOutMax.store(kMapOutMax, std::memory_order_relaxed);
  map.mOutput.store((value - kMapInMin) / (kMapInMax - kMapInMin) * (kMapOutMax - kMapOutMin) +
                      kMapOutMin,
                    std::memory_order_relaxed);
}

// The value truncated toward zero, when it has an int32 truncation.
bool TruncateToInt32(double value, int32_t& truncated)
{
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false; // also NaN
  truncated = static_cast<int32_t>(value);
  return true;
}

// One follower step: state = g x A - state x B, then its root. A state that has become
// infinite or NaN returns to rest, so that shaping resumes once the input is finite again.
void Follow(double detector, double a, double b, double& state, double& root)
{
  state = detector * a - state * b;
  if (!std::isfinite(state)) state = 0.0;
  root = std::sqrt(state);
}
} // namespace

void VUNO::OnParamValueChanged(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kParamCount) return;
  const double value = GetParam(paramIdx)->Value();
  int32_t n = 0;

  switch (paramIdx)
  {
  case kAttack: SetRangeMap(mAttackMap, value); break;
  case kSustain: SetRangeMap(mSustainMap, value); break;
  case kOutput: mOutputGain.store(std::pow(10.0, value / 20.0), std::memory_order_relaxed); break;
  case kBypass:
    if (TruncateToInt32(value, n) && (n == 0 || n == 1))
      mEngaged.store(n, std::memory_order_relaxed);
    break;
  case kOversampling:
    if (TruncateToInt32(value, n) && n == 0)
      mOversample.store(OversampleSetting{0, 0}, std::memory_order_relaxed);
    else if (TruncateToInt32(value, n) && n == 1)
      mOversample.store(OversampleSetting{2, 64}, std::memory_order_relaxed);
    break;
  default: break;
  }
}

void VUNO::ProcessAudioBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  // Per frame: offset the inputs, recompute the follower coefficients, follow the detector at
  // three speeds, derive the gain from the ratios of the roots, apply it at the input rate or
  // in the 2x stage between the half-band filters, then remove the offset and apply the output
  // gain, or copy the input when not engaged. Then report a changed latency.
  const iplug::sample* inL = inputs[0];
  const iplug::sample* inR = inputs[1];
  iplug::sample* outL = outputs[0];
  iplug::sample* outR = outputs[1];

  for (int i = 0; i < nFrames; ++i)
  {
    const double inputL = inL[i];
    const double inputR = inR[i];

    // 1. Anti-denormal offset, flipped before use.
    mDenormalOffset = -mDenormalOffset;
    mOffsetInputL = inputL + mDenormalOffset;
    mOffsetInputR = inputR + mDenormalOffset;

    // 2. Follower coefficients from the current sample rate.
    const double fs = mSampleRate;
    double d = std::exp(-kMediumRate / fs);
    mEnvMediumB = -d;
    mEnvMediumA = 1.0 - d;
    d = std::exp(-kFastRate / fs);
    mEnvFastB = -d;
    mEnvFastA = 1.0 - d;
    d = std::exp(-kSlowRate / fs);
    mEnvSlowB = -d;
    mEnvSlowA = 1.0 - d;

    // 3. Detector.
    mDetectorInput = std::fmax(std::fabs(mOffsetInputL), std::fabs(mOffsetInputR));

    // 4. Followers.
    Follow(mDetectorInput, mEnvMediumA, mEnvMediumB, mEnvMediumState, mEnvMediumRoot);
    Follow(mDetectorInput, mEnvFastA, mEnvFastB, mEnvFastState, mEnvFastRoot);
    Follow(mDetectorInput, mEnvSlowA, mEnvSlowB, mEnvSlowState, mEnvSlowRoot);

    // 5. Ratios, floored at 1 (a 0 / 0 at rest counts as 1).
    const double attackRatio = std::fmax(mEnvFastRoot / mEnvMediumRoot, 1.0);
    const double sustainRatio = std::fmax(mEnvSlowRoot / mEnvMediumRoot, 1.0);

    // 6. Gain law.
    const double attackAmount = mAttackMap.mOutput.load(std::memory_order_relaxed);
    const double sustainAmount = mSustainMap.mOutput.load(std::memory_order_relaxed);
    mShapingGain = std::exp(std::log(attackRatio) * (attackAmount / kAttackDivisor)) *
                   std::exp(std::log(sustainRatio) * (sustainAmount / kSustainDivisor));
    const double gain = mShapingGain;

    // 7. and 8. The gain stage, oversampled when the factor is set.
    mOversampledL = mOffsetInputL;
    mOversampledR = mOffsetInputR;
    int32_t factor = mOversample.load(std::memory_order_relaxed).mOversampleFactor;
    for (int j = 0; j < factor; ++j)
    {
      if (j > 0)
      {
        mOversampledL = 0.0;
        mOversampledR = 0.0;
      }
      const double upL = mUpsamplerL.Process(mOversampledL);
      mOversampledL = upL;
      const double upR = mUpsamplerR.Process(mOversampledR);
      mOversampledL = (upL + upL) * gain;
      mOversampledR = (upR + upR) * gain;
      mOversampledL = mDownsamplerL.Process(mOversampledL);
      mOversampledR = mDownsamplerR.Process(mOversampledR);
      if (j == 0)
      {
        mDecimatedL = mOversampledL;
        mDecimatedR = mOversampledR;
      }
      factor = mOversample.load(std::memory_order_relaxed).mOversampleFactor;
    }

    // 9. Shaped samples.
    if (factor == 0)
    {
      mShapedL = gain * mOffsetInputL;
      mShapedR = gain * mOffsetInputR;
    }
    else
    {
      mShapedL = mDecimatedL;
      mShapedR = mDecimatedR;
    }

    // 10. Output, or the input bit for bit.
    if (mEngaged.load(std::memory_order_relaxed) != 0)
    {
      outL[i] = (mShapedL - mDenormalOffset) * mOutputGain.load(std::memory_order_relaxed);
      outR[i] = (mShapedR - mDenormalOffset) * mOutputGain.load(std::memory_order_relaxed);
    }
    else
    {
      outL[i] = inputL;
      outR[i] = inputR;
    }
  }

  // 11. Latency: 64 while oversampling is on and the processing engaged, else 0.
  const int32_t latency = mOversample.load(std::memory_order_relaxed).mOversampleLatency *
                          mEngaged.load(std::memory_order_relaxed);
  if (latency != mLatency) ReportLatency(latency);
}

void VUNO::ResetProcessing()
{
  mUpsamplerL.Clear();
  mDownsamplerL.Clear();
  mUpsamplerR.Clear();
  mDownsamplerR.Clear();
}
