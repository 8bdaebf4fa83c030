#include "VUNOEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FloatingPointContract.h"
#include "StereoLanes.h"

// The audio thread reads the settings without ever waiting on a lock.
static_assert(std::atomic<double>::is_always_lock_free, "settings must be lock-free atomics");
static_assert(std::atomic<int32_t>::is_always_lock_free, "settings must be lock-free atomics");
static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the oversampling pair must be one lock-free atomic word");

namespace
{
// Rate constants of the three peak followers, per second.
constexpr double kMediumRate = 30.0;
constexpr double kFastRate = 1250.0;
constexpr double kSlowRate = 3.0;

constexpr double kMapInMin = -15.0, kMapInMax = 15.0; // dB
constexpr double kMapOutMin = -100.0, kMapOutMax = 100.0;

constexpr double kAttackDivisor = 100.0;
constexpr double kSustainDivisor = 50.0;

constexpr double kFirstOffset = 1e-15;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr auto kRelaxed = std::memory_order_relaxed;

void SetRangeMap(RangeMap& map, double value)
{
  map.mInput.store(value, kRelaxed);
  map.mInMin.store(kMapInMin, kRelaxed);
  map.mInMax.store(kMapInMax, kRelaxed);
  map.mOutMin.store(kMapOutMin, kRelaxed);
  map.mOutMax.store(kMapOutMax, kRelaxed);
  map.mOutput.store((value - kMapInMin) / (kMapInMax - kMapInMin) * (kMapOutMax - kMapOutMin) +
                        kMapOutMin,
                    kRelaxed);
}

// The value truncated toward zero, when it has an int32 truncation.
bool TruncateToInt32(double value, int32_t& truncated)
{
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false; // also NaN
  truncated = static_cast<int32_t>(value);
  return true;
}

// One follower step: the new state g x A - state x B. A state that has become infinite or
// NaN returns to rest, so that shaping resumes once the input is finite again.
inline double Follow(double detector, double a, double b, double state)
{
  const double next = detector * a - state * b;
  return std::isfinite(next) ? next : 0.0;
}

// a x b, where a NaN in `a` is the result whatever `b` holds (the processor's rule for its
// first operand, which a compiler may otherwise swap). Every operation where two NaNs can meet
// keeps the NaN of its left operand as the formula is written, so the bits of a NaN result
// never depend on how the code was compiled.
inline double MulKeepingLeftNaN(double a, double b)
{
  return a != a ? a * a : a * b;
}

// fmax(ratio, 1.0): the ratio, or 1 where it is smaller or NaN.
inline double AtLeastOne(double ratio)
{
  return ratio > 1.0 ? ratio : 1.0;
}

// fmax(|left|, |right|) without the call where neither is NaN (two magnitudes are never a
// pair of zeros of opposite signs, so the larger one is unique in its bits).
inline double LargerMagnitude(double left, double right)
{
  const double a = std::fabs(left), b = std::fabs(right);
  if (a == a && b == b) return a > b ? a : b;
  return std::fmax(a, b);
}

// One factor of the gain law, e^(log(ratio) x exponent), for a ratio of at least 1. Where the
// result is exactly 1 without the two calls it skips them: log(1) is +0, and +0 times a finite
// exponent is a zero; a finite ratio's log times a zero exponent is a zero; e^(+-0) is 1. An
// infinite ratio times a zero exponent is NaN, so that case takes the calls.
inline double ShapingFactor(double ratio, double exponent)
{
  if ((ratio == 1.0 && std::isfinite(exponent)) || (exponent == 0.0 && ratio < kInfinity))
    return 1.0;
  return std::exp(std::log(ratio) * exponent);
}

// Steps 5 and 6 of a frame: the ratios of the fast and the slow root to the medium one,
// floored at 1 (a 0 / 0 at rest counts as 1), and the gain the attack and sustain amounts
// (-100..100) give them. A state no larger than the medium one has a root no larger than the
// medium root (or a NaN root or ratio), so its ratio is 1 without the roots.
inline double GainLaw(double mediumState, double fastState, double slowState, double attackAmount,
                      double sustainAmount)
{
  const bool attackAbove = !(fastState <= mediumState);
  const bool sustainAbove = !(slowState <= mediumState);
  double attackRatio = 1.0, sustainRatio = 1.0;
  if (attackAbove || sustainAbove)
  {
    const double mediumRoot = std::sqrt(mediumState);
    if (attackAbove) attackRatio = AtLeastOne(std::sqrt(fastState) / mediumRoot);
    if (sustainAbove) sustainRatio = AtLeastOne(std::sqrt(slowState) / mediumRoot);
  }
  const double attackFactor = ShapingFactor(attackRatio, attackAmount / kAttackDivisor);
  const double sustainFactor = ShapingFactor(sustainRatio, sustainAmount / kSustainDivisor);
  return MulKeepingLeftNaN(attackFactor, sustainFactor);
}
} // namespace

VUNOEngine::VUNOEngine()
{
  mShapingGain = 0.0;
  mDenormalOffset = kFirstOffset;
  for (HalfBandFir* filter : {&mUpsamplerL, &mUpsamplerR, &mDownsamplerL, &mDownsamplerR})
  {
    filter->mOffset = kFirstOffset;
    filter->Clear();
  }
  mEnvMediumState = 0.0;
  mEnvFastState = 0.0;
  mEnvSlowState = 0.0;
  mCoefficientRate = std::numeric_limits<double>::quiet_NaN();

  // Written before they are read; zero so that an inspection never sees garbage.
  mEnvMediumB = mEnvMediumA = mEnvFastB = mEnvFastA = mEnvSlowB = mEnvSlowA = 0.0;
  mDetectorInput = mEnvMediumRoot = mEnvFastRoot = mEnvSlowRoot = 0.0;
  mOffsetInputL = mOffsetInputR = 0.0;
  mOversampledL = mOversampledR = mDecimatedL = mDecimatedR = mShapedL = mShapedR = 0.0;
  mFollowers = ChunkFollowers{};
}

void VUNOEngine::SetAttack(double dB)
{
  SetRangeMap(mAttackMap, dB);
}

void VUNOEngine::SetSustain(double dB)
{
  SetRangeMap(mSustainMap, dB);
}

void VUNOEngine::SetOutput(double dB)
{
  mOutputGain.store(std::pow(10.0, dB / 20.0), kRelaxed);
}

void VUNOEngine::SetEngaged(double value)
{
  int32_t n = 0;
  if (TruncateToInt32(value, n) && (n == 0 || n == 1)) mEngaged.store(n, kRelaxed);
}

void VUNOEngine::SetOversampling(double value)
{
  int32_t n = 0;
  if (!TruncateToInt32(value, n)) return;
  if (n == 0)
    mOversample.Store(OversampleSetting{0, 0}, kRelaxed);
  else if (n == 1)
    mOversample.Store(OversampleSetting{2, 64}, kRelaxed);
}

int32_t VUNOEngine::GetLatency() const
{
  return mOversample.Load(kRelaxed).mOversampleLatency * mEngaged.load(kRelaxed);
}

void VUNOEngine::Reset()
{
  mFiltersHoldAudio = false;
  mUpsamplerL.Clear();
  mDownsamplerL.Clear();
  mUpsamplerR.Clear();
  mDownsamplerR.Clear();
}

void VUNOEngine::Process(const double* const* inputs, double* const* outputs, int nFrames,
                         double sampleRate)
{
  // Per frame: offset the inputs, follow the detector at three speeds, derive the gain from
  // the ratios of the roots, apply it at the input rate or in the 2x stage between the
  // half-band filters, then remove the offset and apply the output gain, or copy the input
  // when not engaged. The frames go in chunks: first the followers for the whole chunk, then
  // the steps that read the settings for each frame, then the filters over all of the chunk's
  // sub-samples (their calls do not depend on one another's results, so they overlap), then
  // the outputs.
  if (nFrames <= 0) return;
  UpdateCoefficients(sampleRate);

  for (int first = 0; first < nFrames; first += kChunkFrames)
  {
    const int frames = std::min(kChunkFrames, nFrames - first);
    FollowEnvelopes(inputs[0], inputs[1], first, frames);
    ApplySettings(frames);
    RunFilters();
    WriteChunk(inputs[0], inputs[1], outputs[0], outputs[1], first, frames);
  }
}

void VUNOEngine::UpdateCoefficients(double sampleRate)
{
  // The same values as computing them for every sample: they depend on the rate alone.
  if (sampleRate == mCoefficientRate) return;
  mCoefficientRate = sampleRate;
  double d = std::exp(-kMediumRate / sampleRate);
  mEnvMediumB = -d;
  mEnvMediumA = 1.0 - d;
  d = std::exp(-kFastRate / sampleRate);
  mEnvFastB = -d;
  mEnvFastA = 1.0 - d;
  d = std::exp(-kSlowRate / sampleRate);
  mEnvSlowB = -d;
  mEnvSlowA = 1.0 - d;
}

void VUNOEngine::FollowEnvelopes(const double* inL, const double* inR, int first, int frames)
{
  // Frame by frame, the one part that carries from frame to frame: the offset inputs, the
  // detector and the follower states.
  const double mediumA = mEnvMediumA, mediumB = mEnvMediumB;
  const double fastA = mEnvFastA, fastB = mEnvFastB;
  const double slowA = mEnvSlowA, slowB = mEnvSlowB;
  double medium = mEnvMediumState, fast = mEnvFastState, slow = mEnvSlowState;
  double offset = mDenormalOffset;
  double detector = mDetectorInput;
  for (int i = 0; i < frames; ++i)
  {
    ChunkFrame& frame = mChunk[i];

    // 1. Anti-denormal offset, flipped before use.
    offset = -offset;
    const double left = inL[first + i] + offset;
    const double right = inR[first + i] + offset;
    frame.mOffsetInput[0] = left;
    frame.mOffsetInput[1] = right;
    frame.mOffset = offset;

    // 2. and 3. Detector (the coefficients are current for the block's rate).
    detector = LargerMagnitude(left, right);

    // 4. Followers.
    medium = Follow(detector, mediumA, mediumB, medium);
    fast = Follow(detector, fastA, fastB, fast);
    slow = Follow(detector, slowA, slowB, slow);
    mFollowers.mMedium[i] = medium;
    mFollowers.mFast[i] = fast;
    mFollowers.mSlow[i] = slow;
  }
  mEnvMediumState = medium;
  mEnvFastState = fast;
  mEnvSlowState = slow;
  mDenormalOffset = offset;
  mDetectorInput = detector;
  mEnvMediumRoot = std::sqrt(medium);
  mEnvFastRoot = std::sqrt(fast);
  mEnvSlowRoot = std::sqrt(slow);
  mOffsetInputL = mChunk[frames - 1].mOffsetInput[0];
  mOffsetInputR = mChunk[frames - 1].mOffsetInput[1];
}

void VUNOEngine::ApplySettings(int frames)
{
  // Frame by frame, the steps that read the settings, in the order of a frame's steps: the
  // gain law with the attack and sustain amounts, the gain stage with the oversampling factor,
  // the engage switch and the output gain.
  for (int i = 0; i < frames; ++i)
  {
    ChunkFrame& frame = mChunk[i];

    // 5. and 6. Ratios and gain law.
    const double attackAmount = mAttackMap.mOutput.load(kRelaxed);
    const double sustainAmount = mSustainMap.mOutput.load(kRelaxed);
    frame.mGain = GainLaw(mFollowers.mMedium[i], mFollowers.mFast[i], mFollowers.mSlow[i],
                          attackAmount, sustainAmount);
    frame.mHasSubSample = false;

    // 7. and 8. The gain stage: at the input rate, or the frame's sub-samples queued for the
    // filters.
    frame.mLastFactor = QueueGainStage(i);

    // 10. The engage switch, and the output gain for each channel when engaged.
    frame.mEngaged = mEngaged.load(kRelaxed);
    if (frame.mEngaged != 0)
    {
      frame.mOutputGain[0] = mOutputGain.load(kRelaxed);
      frame.mOutputGain[1] = mOutputGain.load(kRelaxed);
    }
  }

  mShapingGain = mChunk[frames - 1].mGain;
  // The stage's working sample as at the input rate, until the filters leave theirs there.
  mOversampledL = mOffsetInputL;
  mOversampledR = mOffsetInputR;
}

int32_t VUNOEngine::QueueGainStage(int frame)
{
  // The factor read before the first sub-sample and after each; the filters run them once
  // the chunk's settings are read. A stage that comes back from the input rate starts with
  // cleared filters, so that it never replays what they held when it last ran.
  int32_t factor = mOversample.Load(kRelaxed).mOversampleFactor;
  if (factor > 0 && mStageAtInputRate && mFiltersHoldAudio)
  {
    RunFilters();
    Reset();
  }
  mStageAtInputRate = factor <= 0;
  for (int j = 0; j < factor; ++j)
  {
    QueueSubSample(frame, j);
    factor = mOversample.Load(kRelaxed).mOversampleFactor;
  }
  return factor;
}

void VUNOEngine::QueueSubSample(int frame, int subSample)
{
  if (mQueuedCalls == kMaxQueuedCalls) RunFilters();
  const int call = mQueuedCalls++;
  mFiltersHoldAudio = true;
  const ChunkFrame& source = mChunk[frame];
  // Zero stuffing: every sub-sample after the first enters the interpolating filter as 0.
  mQueuedSamples[2 * call] = subSample == 0 ? source.mOffsetInput[0] : 0.0;
  mQueuedSamples[2 * call + 1] = subSample == 0 ? source.mOffsetInput[1] : 0.0;
  mQueued[call] = QueuedCall{frame, subSample == 0};
}

void VUNOEngine::RunFilters()
{
  // Interpolating filters, then the gain at the doubled rate (times 2 for the zero stuffing),
  // then the decimating filters; each sub-sample 0 leaves its result with its frame.
  const int calls = mQueuedCalls;
  if (calls == 0) return;
  HalfBandFir::ProcessPair(mUpsamplerL, mUpsamplerR, mQueuedSamples, calls);
  for (int m = 0; m < calls; ++m)
  {
    double* sample = mQueuedSamples + 2 * m;
    const double gain = mChunk[mQueued[m].mFrame].mGain;
    const double left = sample[0], right = sample[1];
    sample[0] = MulKeepingLeftNaN(left + left, gain);
    sample[1] = MulKeepingLeftNaN(right + right, gain);
  }
  HalfBandFir::ProcessPair(mDownsamplerL, mDownsamplerR, mQueuedSamples, calls);
  for (int m = 0; m < calls; ++m)
  {
    if (!mQueued[m].mFirst) continue;
    ChunkFrame& frame = mChunk[mQueued[m].mFrame];
    frame.mDecimated[0] = mQueuedSamples[2 * m];
    frame.mDecimated[1] = mQueuedSamples[2 * m + 1];
    frame.mHasSubSample = true;
  }
  mOversampledL = mQueuedSamples[2 * (calls - 1)];
  mOversampledR = mQueuedSamples[2 * (calls - 1) + 1];
  mQueuedCalls = 0;
}

void VUNOEngine::WriteChunk(const double* inL, const double* inR, double* outL, double* outR,
                            int first, int frames)
{
  double decimatedL = mDecimatedL, decimatedR = mDecimatedR;
  double shapedL = mShapedL, shapedR = mShapedR;
  for (int i = 0; i < frames; ++i)
  {
    const ChunkFrame& frame = mChunk[i];
    if (frame.mHasSubSample)
    {
      decimatedL = frame.mDecimated[0];
      decimatedR = frame.mDecimated[1];
    }

    // 9. Shaped samples.
    if (frame.mLastFactor == 0)
    {
      shapedL = MulKeepingLeftNaN(frame.mGain, frame.mOffsetInput[0]);
      shapedR = MulKeepingLeftNaN(frame.mGain, frame.mOffsetInput[1]);
    }
    else
    {
      shapedL = decimatedL;
      shapedR = decimatedR;
    }

    // 10. Output, or the input bit for bit.
    const int index = first + i;
    if (frame.mEngaged != 0)
    {
      outL[index] = MulKeepingLeftNaN(shapedL - frame.mOffset, frame.mOutputGain[0]);
      outR[index] = MulKeepingLeftNaN(shapedR - frame.mOffset, frame.mOutputGain[1]);
    }
    else
    {
      const double inputL = inL[index];
      const double inputR = inR[index];
      outL[index] = inputL;
      outR[index] = inputR;
    }
  }
  mDecimatedL = decimatedL;
  mDecimatedR = decimatedR;
  mShapedL = shapedL;
  mShapedR = shapedR;
}
