/*
 * Computes the reference output one frame at a time from settings held in atomics, which the
 * setters write: the two range maps, the linear output gain, the engaged flag, and the
 * oversampling factor stored together with its latency. Process reads them again for every frame,
 * drives three envelope followers from the larger absolute input of the two channels, turns their
 * ratios into one shaping gain, and applies it either at the input rate or through the upsampling
 * and downsampling filters, which Reset clears.
 */
#include "PlainEngine.h"

#include "FloatingPointContract.h" // the engine's floating-point rules hold here too

#include <cmath>
#include <initializer_list>

namespace vuno_test
{
namespace
{
// Rates in the followers' pole exp(-rate / fs); at 48000 Hz the fast one gives exp(-0.026), about
// 0.974, the medium one about 0.99938 and the slow one about 0.99994.
constexpr double kMediumRate = 30.0;
constexpr double kFastRate = 1250.0;
constexpr double kSlowRate = 3.0;

constexpr double kMapInMin = -15.0, kMapInMax = 15.0;
constexpr double kMapOutMin = -100.0, kMapOutMax = 100.0;

// Since exp(log(r) x k) is r to the power k, a full 15 dB maps to 100 and raises the attack ratio
// to the power 1 but the sustain ratio to the power 2.
constexpr double kAttackDivisor = 100.0;
constexpr double kSustainDivisor = 50.0;

constexpr double kFirstOffset = 1e-15;

// Stores all five fields on every call, fixed bounds included, and maps linearly without clamping:
// 6 dB gives 21 / 30 x 200 - 100 = 40, while 30 dB would give 200.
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

// Accepts exactly the values whose truncation toward zero fits in int32: 1.9 gives 1, -0.5 gives
// 0, and NaN fails both comparisons.
bool TruncateToInt32(double value, int32_t& truncated)
{
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false; // also NaN
  truncated = static_cast<int32_t>(value);
  return true;
}

// With b = -d and a = 1 - d this is state = (1 - d) x detector + d x state; a non-finite state
// restarts at 0 rather than feeding itself, and root is its square root.
void Follow(double detector, double a, double b, double& state, double& root)
{
  state = detector * a - state * b;
  if (!std::isfinite(state)) state = 0.0;
  root = std::sqrt(state);
}
} // namespace

PlainEngine::PlainEngine()
{
  mShapingGain = 0.0;
  mDenormalOffset = kFirstOffset;
  for (PlainHalfBandFir* filter : {&mUpsamplerL, &mUpsamplerR, &mDownsamplerL, &mDownsamplerR})
  {
    filter->mOffset = kFirstOffset;
    filter->Clear();
  }
  mEnvMediumState = 0.0;
  mEnvFastState = 0.0;
  mEnvSlowState = 0.0;
  mEnvMediumB = mEnvMediumA = mEnvFastB = mEnvFastA = mEnvSlowB = mEnvSlowA = 0.0;
  mDetectorInput = mEnvMediumRoot = mEnvFastRoot = mEnvSlowRoot = 0.0;
  mOffsetInputL = mOffsetInputR = 0.0;
  mOversampledL = mOversampledR = mDecimatedL = mDecimatedR = mShapedL = mShapedR = 0.0;

  // The parameters' defaults, handed over as the plug-in's constructor does.
  SetAttack(0.0);
  SetSustain(0.0);
  SetOutput(0.0);
  SetEngaged(1.0);
  SetOversampling(0.0);
}

void PlainEngine::SetAttack(double dB)
{
  SetRangeMap(mAttackMap, dB);
}

void PlainEngine::SetSustain(double dB)
{
  SetRangeMap(mSustainMap, dB);
}

void PlainEngine::SetOutput(double dB)
{
  mOutputGain.store(std::pow(10.0, dB / 20.0), std::memory_order_relaxed);
}

void PlainEngine::SetEngaged(double value)
{
  int32_t n = 0;
  // A value that truncates to anything but 0 or 1, or NaN, leaves the flag as it was; 0.7
  // truncates to 0 and stores 0.
  if (TruncateToInt32(value, n) && (n == 0 || n == 1)) mEngaged.store(n, std::memory_order_relaxed);
}

void PlainEngine::SetOversampling(double value)
{
  int32_t n = 0;
  if (TruncateToInt32(value, n) && n == 0)
    mOversample.Store(OversampleSetting{0, 0}, std::memory_order_relaxed);
  else if (TruncateToInt32(value, n) && n == 1)
    mOversample.Store(OversampleSetting{2, 64}, std::memory_order_relaxed);
}

int32_t PlainEngine::GetLatency() const
{
  return mOversample.Load(std::memory_order_relaxed).mOversampleLatency *
         mEngaged.load(std::memory_order_relaxed);
}

void PlainEngine::Reset()
{
  mFiltersHoldAudio = false;
  mUpsamplerL.Clear();
  mDownsamplerL.Clear();
  mUpsamplerR.Clear();
  mDownsamplerR.Clear();
}

void PlainEngine::Process(const double* const* inputs, double* const* outputs, int nFrames,
                          double sampleRate)
{
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];

  for (int i = 0; i < nFrames; ++i)
  {
    const double inputL = inL[i];
    const double inputR = inR[i];

    // 1. Anti-denormal offset, flipped before use.
    mDenormalOffset = -mDenormalOffset;
    mOffsetInputL = inputL + mDenormalOffset;
    mOffsetInputR = inputR + mDenormalOffset;

    // 2. Follower coefficients from the current sample rate.
    const double fs = sampleRate;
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
    // With both amounts at 0 the exponents are 0 and the gain is 1 for any finite ratios; with
    // attack at 15 dB (amount 100) and a ratio of 2, the attack factor alone is 2.
    mShapingGain =
        MulKeepingLeftNaN(std::exp(std::log(attackRatio) * (attackAmount / kAttackDivisor)),
                          std::exp(std::log(sustainRatio) * (sustainAmount / kSustainDivisor)));
    const double gain = mShapingGain;

    // 7. and 8. The gain stage, oversampled when the factor is set; the factor is read again
    // after every sub-sample.
    mOversampledL = mOffsetInputL;
    mOversampledR = mOffsetInputR;
    int32_t factor = mOversample.Load(std::memory_order_relaxed).mOversampleFactor;
    // The previous frame ran at the input rate while the filters still hold older audio, so they
    // are cleared before oversampling resumes.
    if (factor > 0 && mStageAtInputRate && mFiltersHoldAudio) Reset();
    mStageAtInputRate = factor <= 0;
    for (int j = 0; j < factor; ++j)
    {
      mFiltersHoldAudio = true;
      if (j > 0)
      {
        mOversampledL = 0.0;
        mOversampledR = 0.0;
      }
      const double upL = mUpsamplerL.Process(mOversampledL);
      mOversampledL = upL;
      const double upR = mUpsamplerR.Process(mOversampledR);
      mOversampledL = MulKeepingLeftNaN(upL + upL, gain);
      mOversampledR = MulKeepingLeftNaN(upR + upR, gain);
      mOversampledL = mDownsamplerL.Process(mOversampledL);
      mOversampledR = mDownsamplerR.Process(mOversampledR);
      // Only the first sub-sample's filtered output is kept, which decimates by the factor.
      if (j == 0)
      {
        mDecimatedL = mOversampledL;
        mDecimatedR = mOversampledR;
      }
      factor = mOversample.Load(std::memory_order_relaxed).mOversampleFactor;
    }

    // 9. Shaped samples.
    if (factor == 0)
    {
      mShapedL = MulKeepingLeftNaN(gain, mOffsetInputL);
      mShapedR = MulKeepingLeftNaN(gain, mOffsetInputR);
    }
    else
    {
      mShapedL = mDecimatedL;
      mShapedR = mDecimatedR;
    }

    // 10. Output, or the input bit for bit.
    if (mEngaged.load(std::memory_order_relaxed) != 0)
    {
      // The offset added at the input is subtracted after shaping; at gain 1 and output gain 1
      // this gives back the input, up to rounding.
      outL[i] = MulKeepingLeftNaN(mShapedL - mDenormalOffset,
                                  mOutputGain.load(std::memory_order_relaxed));
      outR[i] = MulKeepingLeftNaN(mShapedR - mDenormalOffset,
                                  mOutputGain.load(std::memory_order_relaxed));
    }
    else
    {
      // The input as read, without the offset, is copied, so bypass is exact, while the followers
      // and filters above still ran on this frame.
      outL[i] = inputL;
      outR[i] = inputR;
    }
  }
}

} // namespace vuno_test
