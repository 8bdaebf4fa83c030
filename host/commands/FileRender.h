// Rendering an audio file through one instance of the module, as the host's playback would:
// the instance is created for the component matching the file's channels, given a stored
// state and the parameter values as host automation, and fed the file block by block; the
// result is a 32-bit float WAV (RF64 beyond 4 GiB) of the same rate, channels and length. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Module.h"
#include "OutputFile.h"

namespace vunohost
{

struct HostParameter;

// One automated value: from frame mFrame on, the parameter named mName (as the host shows it,
// case and spaces or dashes aside) takes mValue in its own unit.
struct ParameterChange
{
  int64_t mFrame = 0;
  std::string mName;
  double mValue = 0.0;
  std::string mValueText; // the value as the command line wrote it, for messages
};

// Takes OUT's audio as it is written, in order, for a caller that measures it: it never reads
// OUT back (a FIFO, a pipe or /dev/null would give nothing back, or wait).
class OutputTap
{
public:
  virtual ~OutputTap() = default;
  // OUT starts again from its first frame (it is put together again).
  virtual void Start() = 0;
  virtual void Take(const float* const* channels, int channelCount, int frames) = 0;
};

struct RenderRequest
{
  std::string mInputPath;
  // Where not -1: a file the caller holds open (one not yet in place), read as IN, which
  // mInputPath then only names.
  int mInputDescriptor = -1;
  std::string mOutputPath;
  // In the order given; changes at the same frame apply in this order.
  std::vector<ParameterChange> mChanges;
  bool mMasterBypass = false;     // the host's master bypass on from the start
  int mBlockFrames = 512;         // the host's block size, 1 to Instance::kMaxBlockFrames
  bool mCompensateLatency = true; // shift OUT by the final latency, flushing with zeros
  std::string mLoadStatePath;     // empty: none
  std::string mSaveStatePath;     // empty: none
  // Finished files of the caller's committed along with OUT and the state, all or nothing.
  std::vector<PendingFile*> mCommitWith;
  OutputTap* mOutputTap = nullptr; // may be none
  // Called after every block of IN with the frames done so far, IN's length as its header
  // gives it (at least the frames done; 0 when it gives none) and its rate; may be empty.
  std::function<void(int64_t done, int64_t frames, int sampleRate)> mProgress;
};

struct RenderReport
{
  int64_t mFrames = 0;
  int mSampleRate = 0;
  int mChannels = 0;
  std::string mComponent; // "IEF2 (stereo)"
  int32_t mFinalLatency = 0;
  std::vector<int32_t> mLatencyReports; // every latency the instance reported, in order
  std::vector<std::string> mWarnings;   // lines for the user, such as IN ending early
  double mSeconds = 0.0;                // wall-clock time of the render
  double RealTimeFactor() const;        // audio time over render time
};

// Parses "FRAME:NAME=VALUE". Throws UsageError.
ParameterChange ParseParameterChange(const std::string& text);
// The change of the parameter `name` at `frame` to `value`, a number written as text; `option`
// says where the command line gave it ("--attack"), for the message. Throws UsageError.
ParameterChange ParameterChangeTo(int64_t frame, const std::string& name, const std::string& value,
                                  const std::string& option);
// The normalised value a change gives its parameter: its place in the parameter's range, or the
// value itself for a parameter without a numeric display (0 to 1). Throws UsageError for a
// value the parameter does not take (see HostParameter::CheckValue).
double NormalizedValue(const HostParameter& parameter, const ParameterChange& change);

// Throws UsageError when a host block of `frames` frames is outside 1 to
// Instance::kMaxBlockFrames; `text` is the size as the command line wrote it, for the message.
void CheckBlockFrames(int64_t frames, const std::string& text);

// Renders the request: IN as far as it goes (a file or stream that ends before its header
// says is rendered to its end, with a warning in the report). Throws UsageError for
// impossible requests (OUT naming IN or a file of mCommitWith, an unknown parameter, a value
// outside its range, a change past the end of the file, a bad block size) and HostError for files
// and module failures; a failure once the outputs are made says that nothing was written, or what
// was. OUT, the saved state and mCommitWith are replaced only when the whole render succeeded, and
// then all of them.
RenderReport RenderFile(const std::shared_ptr<Module>& module, const RenderRequest& request);

// The index of the module's component for a file of `channels` channels; throws HostError
// when it has none.
size_t ComponentForChannels(const Module& module, int channels);

// "IEF2 (stereo)".
std::string ComponentName(const ComponentDescription& component);

} // namespace vunohost
