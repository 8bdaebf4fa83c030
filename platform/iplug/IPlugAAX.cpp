/*
 * Adapts the framework plug-in to AAX. Construction creates string IDs and preallocates every
 * buffer. EffectInit reads the host's channel layout and publishes the master bypass and every
 * parameter. Host updates pass through the base class, then set the framework parameter and queue
 * the value for the editor, which OnIdleTimer drains. RenderHostBlock runs on the audio thread: it
 * either delays the inputs by the reported latency while bypassed, or processes in slices of at
 * most kMaxBlockFrames through the preallocated double buffers. The bypass delay line is fed on
 * both paths, so switching bypass keeps the timing.
 */
#include "IPlugAAX.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AAX_CBinaryTaperDelegate.h"
#include "AAX_CIPlugTaperDelegate.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CStringDisplayDelegate.h"
#include "AAX_CUnitDisplayDelegateDecorator.h"

namespace iplug
{

namespace
{
constexpr int32_t kHostParameterSteps = 128;

// Publishes one framework parameter as a continuous host parameter of 128 steps, shown as
// the number followed by the parameter's unit label. Host thread; allocates.
template <typename T>
void AddHostParameter(AAX_CParameterManager& manager, const char* id, const IParam& param,
                      const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& number)
{
  auto host = std::make_unique<AAX_CParameter<T>>(
      id, param.GetName(), T(param.GetDefault()), taper,
      AAX_CUnitDisplayDelegateDecorator<T>(number, param.GetLabel()), param.GetCanAutomate());
  host->SetNumberOfSteps(kHostParameterSteps);
  host->SetType(AAX_eParameterType_Continuous);
  manager.AddParameter(std::move(host));
}

// Channels of a stem format as this layer renders them: 1 or 2.
int ChannelsOf(AAX_EStemFormat format)
{
  // A mono format gives 1, and anything wider than stereo gives 2.
  return std::clamp(int(AAX_STEM_FORMAT_CHANNEL_COUNT(format)), 1, 2);
}
} // namespace

IPlugAAX::IPlugAAX(const HostInstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(config), IPlugProcessor(config)
{
  for (int i = 0; i < NParams(); ++i)
  {
    char id[16];
    // IDs start at 1: parameter 0 is published as "1".
    std::snprintf(id, sizeof(id), "%i", i + 1);
    mAaxParamIDs.emplace_back(id);
  }
  // These are the configuration's counts, replaced in EffectInit by the host's stem formats when
  // the controller reports them.
  mNumHostInputs = std::clamp(MaxNChannels(true), 1, 2);
  mNumHostOutputs = std::clamp(MaxNChannels(false), 1, 2);
  for (auto& buffer : mInputBuffers)
    buffer.assign(kMaxBlockFrames, 0.0);
  for (auto& buffer : mOutputBuffers)
    buffer.assign(kMaxBlockFrames, 0.0);
  mScratchInput.assign(kMaxBlockFrames, 0.0f);
  mScratchOutput.assign(kMaxBlockFrames, 0.0f);
  for (auto& line : mBypassDelay)
    line.assign(kMaxBypassDelay + 1, 0.0f);
}

IPlugAAX::~IPlugAAX() = default;

AAX_Result IPlugAAX::EffectInit()
{
  if (AAX_IController* controller = Controller())
  {
    AAX_CSampleRate rate = 0.0f;
    // Each value is taken only when its query succeeds; otherwise the earlier value stays.
    if (controller->GetSampleRate(&rate) == AAX_SUCCESS) mSampleRate = double(rate);
    AAX_EStemFormat format = AAX_eStemFormat_None;
    if (controller->GetInputStemFormat(&format) == AAX_SUCCESS) mNumHostInputs = ChannelsOf(format);
    if (controller->GetOutputStemFormat(&format) == AAX_SUCCESS)
      mNumHostOutputs = ChannelsOf(format);
  }

  // The host's own master bypass comes first; it is not a framework parameter.
  auto bypass = std::make_unique<AAX_CParameter<bool>>(
      kMasterBypassID, "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
      AAX_CStringDisplayDelegate<bool>({{false, "on"}, {true, "bypass"}}), true);
  bypass->SetNumberOfSteps(2);
  bypass->SetType(AAX_eParameterType_Discrete);
  // The manager owns the bypass parameter; this raw pointer is only read by the render path.
  mMasterBypass = bypass.get();
  mParameterManager.AddParameter(std::move(bypass));

  for (int i = 0; i < NParams(); ++i)
  {
    const IParam& param = *GetParam(i);
    const char* id = GetAAXParamID(i);
    // Only double parameters map through the IParam's own shape; int, bool and enum parameters get
    // a linear integer taper over min..max.
    if (param.Type() == IParam::kTypeDouble)
      AddHostParameter<double>(mParameterManager, id, param, AAX_CIPlugTaperDelegate<double>(param),
                               AAX_CNumberDisplayDelegate<double, 2, 0>());
    else
      AddHostParameter<int>(
          mParameterManager, id, param,
          AAX_CLinearTaperDelegate<int, 1>(int(param.GetMin()), int(param.GetMax())),
          AAX_CNumberDisplayDelegate<int, 0, 0>());
  }

  ResetProcessing();
  // Both flags are cleared, so the first block after init may still grow the buffers with a silent
  // reset.
  mProcessedSinceInit = false;
  mResetAfterBypass = false;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                                    AAX_EUpdateSource source)
{
  const AAX_Result result =
      AAX_CIPlugParameters::UpdateParameterNormalizedValue(id, normalizedValue, source);
  // When the base update fails, the framework parameter is left untouched.
  if (result != AAX_SUCCESS) return result;

  for (int paramIdx = 0; paramIdx < NParams(); ++paramIdx)
  {
    // This is a linear search by ID string. The master bypass, and any unknown ID, match no
    // parameter and still return success.
    if (mAaxParamIDs[size_t(paramIdx)] != id) continue;
    IParam* param = GetParam(paramIdx);
    param->SetNormalized(normalizedValue);
    // The clamped normalized value is queued, not the host's raw one, so the editor shows what was
    // stored.
    mParamChangeFromProcessor.Push(ParamTuple{paramIdx, param->GetNormalized()});
    OnParamChange(paramIdx, kParamSourceHost);
    ++mChangeCount;
    break;
  }
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::TimerWakeup()
{
  Timer::ProcessTimersOfThisThread();
  return AAX_SUCCESS;
}

void IPlugAAX::ReportLatency(int samples)
{
  if (AAX_IController* controller = Controller()) controller->SetSignalLatency(samples);
  mLatency = samples;
  // The line's storage is allocated at construction; only its length changes here.
  mBypassDelayLength = std::clamp(samples, 0, kMaxBypassDelay);
  mBypassDelayPosition = 0;
  for (auto& line : mBypassDelay)
    std::fill_n(line.begin(), mBypassDelayLength, 0.0f);
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx)
{
  if (AAX_IAutomationDelegate* automation = AutomationDelegate())
    automation->PostTouchRequest(GetAAXParamID(paramIdx));
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  SetParameterNormalizedValue(GetAAXParamID(paramIdx), normalizedValue);
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx)
{
  if (AAX_IAutomationDelegate* automation = AutomationDelegate())
    automation->PostReleaseRequest(GetAAXParamID(paramIdx));
}

void IPlugAAX::OnIdleTimer()
{
  // Without an editor the queue is not drained.
  if (!mHasEditor) return;
  ParamTuple change{};
  while (mParamChangeFromProcessor.Pop(change))
    SendParameterValueFromDelegate(change.mIndex, change.mValue, true);
}

void IPlugAAX::RenderHostBlock(RenderInfo* renderInfo)
{
  // A missing length pointer counts as an empty block.
  const int frames = renderInfo->mBufferLength ? *renderInfo->mBufferLength : 0;
  if (frames > mBlockSize)
  {
    // The buffers are preallocated for kMaxBlockFrames; longer blocks go in slices. Before
    // the first processed frame a reset is silent; later it would drop the filters' audio.
    mBlockSize = frames;
    // mBlockSize only ever grows.
    if (!mProcessedSinceInit) ResetProcessing();
  }

  float* const* inputs = renderInfo->mAudioInputs;
  float* const* outputs = renderInfo->mAudioOutputs;
  // A block without buffers returns before bypass or processing, after any block-size change.
  if (!inputs || !outputs) return;

  if (mMasterBypass && mMasterBypass->GetValue())
  {
    // Bypassed audio is delayed by the reported latency, so it lines up with the processed path.
    RunBypassDelay(inputs, outputs, frames);
    // The processing stands still meanwhile: what its filters hold would come out later.
    if (frames > 0 && mProcessedSinceInit) mResetAfterBypass = true;
    return;
  }
  if (mResetAfterBypass)
  {
    // The first block after bypass starts from cleared state.
    ResetProcessing();
    mResetAfterBypass = false;
  }

  // An empty block still reaches the processor, which checks its latency at every block end.
  int offset = 0;
  do
  {
    // With frames = 2 * kMaxBlockFrames + 10 the slices are kMaxBlockFrames, kMaxBlockFrames and
    // 10; frames 0 gives one slice of 0.
    const int slice = std::clamp(frames - offset, 0, kMaxBlockFrames);
    ProcessChannelBuffers(inputs, outputs, offset, slice);
    offset += slice;
  } while (offset < frames);
  if (frames > 0) mProcessedSinceInit = true;
}

void IPlugAAX::ProcessChannelBuffers(float* const* inputs, float* const* outputs, int offset,
                                     int frames)
{
  const float* hostInputs[2];
  float* hostOutputs[2];
  sample* processInputs[2];
  sample* processOutputs[2];
  for (int c = 0; c < 2; ++c)
  {
    // Channels the host lacks read mScratchInput, which is zero-filled at construction and never
    // written here. Their output goes to mScratchOutput and is dropped, so a mono host's second
    // channel is processed from silence.
    hostInputs[c] = c < mNumHostInputs ? inputs[c] + offset : mScratchInput.data();
    hostOutputs[c] = c < mNumHostOutputs ? outputs[c] + offset : mScratchOutput.data();
    processInputs[c] = mInputBuffers[c].data();
    processOutputs[c] = mOutputBuffers[c].data();
    for (int i = 0; i < frames; ++i)
      processInputs[c][i] = sample(hostInputs[c][i]);
  }

  ProcessAudioBlock(processInputs, processOutputs, frames);

  // After the block, whose end may have reported a new latency (and so emptied the line), and
  // before the outputs are written, which may be the input buffers.
  RunBypassDelay(hostInputs, nullptr, frames);

  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
      hostOutputs[c][i] = float(processOutputs[c][i]);
}

void IPlugAAX::RunBypassDelay(const float* const* inputs, float* const* outputs, int frames)
{
  const int length = mBypassDelayLength;
  // With no delay and no outputs there is nothing to feed or write.
  if (length == 0 && !outputs) return;
  for (int i = 0; i < frames; ++i)
  {
    for (int c = 0; c < mNumHostOutputs; ++c)
    {
      // An output channel without a matching input gets silence, so in mono-to-stereo bypass
      // channel 1 is silent.
      const float input = c < mNumHostInputs ? inputs[c][i] : 0.0f;
      float delayed = input;
      if (length > 0)
      {
        float& slot = mBypassDelay[c][size_t(mBypassDelayPosition)];
        // The old sample is read before the new one is written, so with length 3 a sample comes
        // out 3 frames after it went in.
        delayed = slot;
        slot = input;
      }
      if (outputs) outputs[c][i] = delayed;
    }
    // One position is shared by all channels and advances once per frame, wrapping at the length.
    if (length > 0 && ++mBypassDelayPosition == length) mBypassDelayPosition = 0;
  }
}

} // namespace iplug
