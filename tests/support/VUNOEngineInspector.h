// The engine's private state by name, for tests that read what it holds or seed it.
#pragma once

#include <atomic>
#include <type_traits>

#include "VUNOEngine.h"

// Each member is a reference bound to the matching private member of one engine, so reads and
// writes through the inspector act on the engine itself. The inspector must not outlive that
// engine.
class VUNOEngineInspector
{
public:
  // The const_cast lets a test seed state even through a const engine. The int argument only
  // selects the private constructor that binds the references.
  explicit VUNOEngineInspector(const VUNOEngine& engine)
      : VUNOEngineInspector(const_cast<VUNOEngine&>(engine), 0)
  {
  }

  std::atomic<double>& mOutputGain;
  std::atomic<int32_t>& mEngaged;
  AtomicOversampleSetting& mOversample;
  RangeMap& mAttackMap;
  RangeMap& mSustainMap;
  double &mEnvMediumB, &mEnvMediumA, &mEnvFastB, &mEnvFastA, &mEnvSlowB, &mEnvSlowA;
  double& mDetectorInput;
  double &mEnvMediumRoot, &mEnvFastRoot, &mEnvSlowRoot;
  double &mEnvMediumState, &mEnvFastState, &mEnvSlowState;
  double& mShapingGain;
  double &mOffsetInputL, &mOffsetInputR;
  double& mDenormalOffset;
  HalfBandFir &mUpsamplerL, &mUpsamplerR, &mDownsamplerL, &mDownsamplerR;
  double &mOversampledL, &mOversampledR, &mDecimatedL, &mDecimatedR, &mShapedL, &mShapedR;

private:
  // Every reference is bound here, once; references cannot be rebound, so an inspector always
  // refers to the engine it was made from.
  VUNOEngineInspector(VUNOEngine& e, int)
      : mOutputGain(e.mOutputGain), mEngaged(e.mEngaged), mOversample(e.mOversample),
        mAttackMap(e.mAttackMap), mSustainMap(e.mSustainMap), mEnvMediumB(e.mEnvMediumB),
        mEnvMediumA(e.mEnvMediumA), mEnvFastB(e.mEnvFastB), mEnvFastA(e.mEnvFastA),
        mEnvSlowB(e.mEnvSlowB), mEnvSlowA(e.mEnvSlowA), mDetectorInput(e.mDetectorInput),
        mEnvMediumRoot(e.mEnvMediumRoot), mEnvFastRoot(e.mEnvFastRoot),
        mEnvSlowRoot(e.mEnvSlowRoot), mEnvMediumState(e.mEnvMediumState),
        mEnvFastState(e.mEnvFastState), mEnvSlowState(e.mEnvSlowState),
        mShapingGain(e.mShapingGain), mOffsetInputL(e.mOffsetInputL),
        mOffsetInputR(e.mOffsetInputR), mDenormalOffset(e.mDenormalOffset),
        mUpsamplerL(e.mUpsamplerL), mUpsamplerR(e.mUpsamplerR), mDownsamplerL(e.mDownsamplerL),
        mDownsamplerR(e.mDownsamplerR), mOversampledL(e.mOversampledL),
        mOversampledR(e.mOversampledR), mDecimatedL(e.mDecimatedL), mDecimatedR(e.mDecimatedR),
        mShapedL(e.mShapedL), mShapedR(e.mShapedR)
  {
  }
};

namespace vuno_test
{
// The engine of a plug-in, or an engine, by its members' names.
template <typename Owner> VUNOEngineInspector Inspect(const Owner& owner)
{
  // if constexpr picks the branch at compile time, so an engine is inspected directly, and any
  // other Owner needs only an mEngine member.
  if constexpr (std::is_same_v<Owner, VUNOEngine>)
    return VUNOEngineInspector(owner);
  else
    return VUNOEngineInspector(owner.mEngine);
}
} // namespace vuno_test
