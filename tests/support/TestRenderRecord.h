// One instance's render record as a host lays it out: the private data reset through the
// instance's ResetFieldData (so slot 23 names the instance), the state-number slot, and the
// channel and frame-count slots filled for each render call through RenderAudioProc.
#pragma once

#include <cstdint>

#include "AAX_CIPlugParameters.h"

namespace vuno_test
{

class TestRenderRecord
{
public:
  explicit TestRenderRecord(const AAX_IEffectParameters& effect)
  {
    effect.ResetFieldData(iplug::kFieldPrivateData, &mPrivateData, sizeof(mPrivateData));
    mInfo.mAudioInputs = mInputs;
    mInfo.mAudioOutputs = mOutputs;
    mInfo.mBufferLength = &mFrames;
    mInfo.mPrivateData = &mPrivateData;
    mInfo.mCurrentStateNumber = &mStateNumber;
  }

  // One render call of `frames` frames on one or two channels (the component's count). The
  // audio thread of the test; allocates nothing.
  void Render(const float* const* inputs, float* const* outputs, int channels, int frames)
  {
    for (int c = 0; c < 2; ++c)
    {
      mInputs[c] = c < channels ? const_cast<float*>(inputs[c]) : nullptr;
      mOutputs[c] = c < channels ? outputs[c] : nullptr;
    }
    mFrames = frames;
    void* records[] = {&mInfo};
    iplug::AAX_CIPlugParameters::RenderAudioProc(records, records + 1);
  }

  iplug::RenderInfo& Info() { return mInfo; }
  iplug::AAX_SIPlugPrivateData& PrivateData() { return mPrivateData; }

private:
  iplug::RenderInfo mInfo{};
  iplug::AAX_SIPlugPrivateData mPrivateData{};
  float* mInputs[2] = {};
  float* mOutputs[2] = {};
  int32_t mFrames = 0;
  int64_t mStateNumber = 0;
};

} // namespace vuno_test
