// The framework's AAX plug-in class: joins the plug-in base, the audio processor and the
// AAX effect-parameters object, publishes the host parameters, runs the host's render calls
// through the processor, and carries the state chunk.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "AAX_CIPlugParameters.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "IPlugQueue.h"

template <typename T> class AAX_CParameter;

namespace iplug
{

// The whole creation procedure's product: a plug-in instance for the AAX host.
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  IPlugAAX(const HostInstanceInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;

  // Host thread: sample rate and channel counts from the host, the master bypass and host
  // parameters "1".."N", then ResetProcessing; the stream starts afresh. Allocates.
  AAX_Result EffectInit() override;

  // Any host thread (one at a time): the host parameter takes the value; for a framework
  // parameter the value is also stored there, queued for the editor (dropped when the queue
  // is full), announced with OnParamChange and "Host", and counted. Does not allocate.
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                            AAX_EUpdateSource source) override;

  // The state chunk, under the plug-in's unique ID. Host thread.
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                AAX_CBoolean* outIsEqual) const override;

  // Host main thread: pumps this thread's timers (the idle timer among them).
  AAX_Result TimerWakeup() override;

  // Audio thread: host told, mLatency stored, bypass delay resized and zeroed. No allocation.
  void ReportLatency(int samples) override;

  // Touch, set and release the host parameter of a framework parameter, through the host's
  // automation (set without one: applied at once). The editor's or the host's thread.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // After a restore: every parameter's value to the open editor's controls.
  void OnStateRestored();

  // Hands the values queued for the editor to its controls (idle timer, constructing thread;
  // only with an editor).
  void OnIdleTimer() override;

  // Host parameter identifier of a framework parameter: "1" for index 0.
  const char* GetAAXParamID(int paramIdx) const { return mAaxParamIDs[paramIdx].c_str(); }

  static constexpr int kMaxBlockFrames = 8192; // longer host blocks are rendered in slices

protected:
  // Audio thread; no allocation, no lock, no system call. A block longer than any before
  // sets the block size, and resets the processing while no frame has been processed since
  // EffectInit. The master bypass passes the input through, delayed by the last reported
  // latency, while the processing stands still; the first processed block after it starts
  // with the processing reset. Otherwise the channels go to ProcessAudioBlock as float64 (a
  // mono component's right input is a zeroed scratch channel and its right output is
  // discarded), and their input also feeds the bypass delay line, so that a bypass starts
  // with the input of the latency earlier.
  void RenderHostBlock(RenderInfo* renderInfo) override;

  // Host channel counts of this instance's component, from its stem formats (at most 2).
  int mNumHostInputs = 2;
  int mNumHostOutputs = 2;
  // The master bypass host parameter (owned by the parameter manager), once published.
  const AAX_CParameter<bool>* mMasterBypass = nullptr;

  // Host parameter identifiers, one per framework parameter in index order ("1" to "N").
  std::vector<std::string> mAaxParamIDs;

  // Values from the host waiting for the editor's controls; a full queue drops a value.
  struct ParamTuple
  {
    int mIndex;
    double mValue;
  };
  IPlugQueue<ParamTuple> mParamChangeFromProcessor{kSynchronizedParameterQueueSize};

  // Conversion buffers, sized for kMaxBlockFrames at construction so that render never
  // allocates: two input and two output channels of doubles, and a zeroed scratch channel.
  std::vector<sample> mInputBuffers[2];
  std::vector<sample> mOutputBuffers[2];
  std::vector<float> mScratchInput;
  std::vector<float> mScratchOutput;

  // Master bypass delay line: the input delayed by the last reported latency, per channel,
  // a ring of capacity kMaxBypassDelay + 1 allocated at construction, fed on every render call.
  static constexpr int kMaxBypassDelay = 4096;
  std::vector<float> mBypassDelay[2];
  int mBypassDelayLength = 0;
  int mBypassDelayPosition = 0;

  // Frames have gone through ProcessAudioBlock since EffectInit: from then on a reset would
  // cut into the stream.
  bool mProcessedSinceInit = false;
  // A bypassed render call came after processed frames: the processing's history is stale.
  bool mResetAfterBypass = false;

private:
  // One slice of at most kMaxBlockFrames frames through ProcessAudioBlock. Audio thread.
  void ProcessChannelBuffers(float* const* inputs, float* const* outputs, int offset, int frames);
  // Each output channel's input (zeros past the input channels) into the bypass delay line;
  // what leaves it goes to outputs (the master bypass), or nowhere when outputs is null (the
  // line kept fed while processing). Audio thread.
  void RunBypassDelay(const float* const* inputs, float* const* outputs, int frames);
};

} // namespace iplug
