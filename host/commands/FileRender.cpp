#include "FileRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "AlignedOutput.h"
#include "AudioFile.h"
#include "BlockBuffers.h"
#include "HostErrors.h"
#include "Instance.h"
#include "Interrupt.h"
#include "NumberText.h"
#include "StoredState.h"

namespace vunohost
{

namespace
{
// How often, at most, the host gives the instance its timer wake-up during a render.
constexpr auto kIdleInterval = std::chrono::milliseconds(20);

// A change resolved against the instance's parameters.
struct Automation
{
  int64_t mFrame;
  std::string mID;
  double mNormalized;
};

std::string ParameterNames(const Instance& instance)
{
  std::string names;
  for (const HostParameter& parameter : instance.Parameters())
    names += (names.empty() ? "" : ", ") + parameter.mName;
  return names;
}

Automation Resolve(const Instance& instance, const ParameterChange& change)
{
  const HostParameter* parameter = instance.FindParameter(change.mName);
  if (!parameter)
    throw UsageError("no parameter is named \"" + change.mName + "\" (the parameters are " +
                     ParameterNames(instance) + ")");
  return {change.mFrame, parameter->mID, NormalizedValue(*parameter, change)};
}

} // namespace

double RenderReport::RealTimeFactor() const
{
  if (mSampleRate <= 0) return 0.0;
  return (double(mFrames) / mSampleRate) / std::max(mSeconds, 1e-9);
}

ParameterChange ParseParameterChange(const std::string& text)
{
  const std::string usage = "--set " + text + ": expected FRAME:NAME=VALUE, such as 4800:attack=6";
  const size_t colon = text.find(':');
  const size_t equals = text.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || equals == std::string::npos || colon == 0 ||
      equals == colon + 1 || equals + 1 == text.size())
    throw UsageError(usage);

  const std::string frame = text.substr(0, colon);
  const std::string frameRule =
      "--set " + text + ": the frame must be a whole number of frames from 0";
  if (!IsWholeNumber(frame)) throw UsageError(frameRule);
  const std::optional<int64_t> value = WholeNumberValue(frame);
  if (!value && frame[0] != '-')
    throw UsageError("--set " + text + ": the frame " + frame + " is too large");
  if (!value || *value < 0) throw UsageError(frameRule);
  return ParameterChangeTo(*value, text.substr(colon + 1, equals - colon - 1),
                           text.substr(equals + 1), "--set " + text);
}

ParameterChange ParameterChangeTo(int64_t frame, const std::string& name, const std::string& value,
                                  const std::string& option)
{
  ParameterChange change;
  change.mFrame = frame;
  change.mName = name;
  change.mValueText = value;
  change.mValue = DecimalNumber(value, option);
  return change;
}

double NormalizedValue(const HostParameter& parameter, const ParameterChange& change)
{
  if (parameter.mHasRange)
  {
    parameter.CheckValue(change.mValue, change.mValueText);
    return parameter.Normalize(change.mValue);
  }
  // Without a numeric display the host speaks the normalised value itself.
  HostParameter normalized = parameter;
  normalized.mMinimum = 0.0;
  normalized.mMaximum = 1.0;
  normalized.CheckValue(change.mValue, change.mValueText);
  return normalized.Normalize(change.mValue);
}

std::string ComponentName(const ComponentDescription& component)
{
  const int channels = component.InputChannels();
  const std::string layout = channels == 1   ? "mono"
                             : channels == 2 ? "stereo"
                                             : std::to_string(channels) + " channels";
  return FourCCText(component.NativeTypeID()) + " (" + layout + ")";
}

size_t ComponentForChannels(const Module& module, int channels)
{
  const std::vector<ComponentDescription>& components =
      module.Package().mEffects.front().mComponents;
  for (size_t i = 0; i < components.size(); ++i)
    if (components[i].InputChannels() == channels && components[i].OutputChannels() == channels &&
        !components[i].mProcedures.empty())
      return i;
  throw HostError("the module has no component for " + std::to_string(channels) + "-channel audio");
}

namespace
{
// One render of a file, in the steps RenderFile takes them: open and check (the constructor),
// render into temporary files, commit them. Main thread.
class FileRenderer
{
public:
  // Opens IN and the state to load, checks the request against them, creates the instance
  // with the settings at frame 0, and makes every output (so that one that cannot be written
  // is found before the time is spent). Throws UsageError and HostError.
  FileRenderer(const std::shared_ptr<Module>& module, const RenderRequest& request);
  // Renders IN to its end, and the latency tail, into OUT's temporary file, then finishes
  // every output in its temporary file: OUT lined up with IN, the saved state. Nothing is
  // replaced yet. Throws HostError (a signal too).
  void Render();
  // Replaces the outputs, all or none of them (see PendingFile::CommitAll). Throws HostError.
  RenderReport Commit();
  // Every output made so far, the caller's too.
  std::vector<PendingFile*> Outputs();

private:
  // Checks the request against IN (its channels, outputs that are another file, changes past
  // its end); returns its channels. Throws UsageError and HostError.
  static AudioReader OpenInput(const RenderRequest& request);
  static int CheckRequest(const AudioReader& reader, const RenderRequest& request);
  static std::vector<Automation> Resolved(const Instance& instance,
                                          const std::vector<ParameterChange>& changes);
  void ApplyInitialSettings();
  void RenderInput();
  int FillInput();
  void RenderBlock(int frames, bool fromInput);
  std::vector<std::string> Warnings() const;

  const RenderRequest& mRequest;
  AudioReader mReader;
  const int mChannels;
  const std::vector<uint8_t> mStateToLoad;
  Instance mInstance;
  const std::vector<Automation> mAutomation; // by frame
  size_t mNextChange = 0;

  // The outputs: OUT, lined up with IN (see AlignedOutput), and the saved state.
  std::optional<AlignedOutput> mOutput;
  std::optional<PendingFile> mStateFile;

  // Audio goes through the instance in host blocks but from IN in stretches of kFileFrames.
  BlockBuffers mInput;
  const BlockBuffers mSilence;
  int mInputStart = 0, mInputEnd = 0; // the frames of mInput not yet rendered
  int64_t mInputRead = 0;             // frames taken from IN
  bool mInputEnded = false;
  bool mFirstCall = true;
  int64_t mPosition = 0; // frames rendered
  int32_t mLatency = 0;  // after IN's last frame
  std::chrono::steady_clock::time_point mStart, mLastIdle;
};

FileRenderer::FileRenderer(const std::shared_ptr<Module>& module, const RenderRequest& request)
    : mRequest(request), mReader(OpenInput(request)), mChannels(CheckRequest(mReader, request)),
      mStateToLoad(request.mLoadStatePath.empty() ? std::vector<uint8_t>()
                                                  : ReadStateFile(request.mLoadStatePath)),
      mInstance(module, ComponentForChannels(*module, mChannels),
                AAX_CSampleRate(mReader.SampleRate())),
      mAutomation(Resolved(mInstance, request.mChanges)), mInput(mChannels, kFileFrames),
      mSilence(mChannels, request.mBlockFrames)
{
  if (request.mMasterBypass && mInstance.MasterBypassID().empty())
    throw HostError("the instance has no master bypass parameter");
  ApplyInitialSettings();

  // For the frames IN is expected to hold; where IN ends before, OUT may need another file.
  mOutput.emplace(request.mOutputPath, mReader.SampleRate(), mChannels, mReader.Frames(),
                  request.mOutputTap);
  if (!request.mSaveStatePath.empty()) mStateFile.emplace(request.mSaveStatePath);
}

AudioReader FileRenderer::OpenInput(const RenderRequest& request)
{
  if (request.mInputDescriptor >= 0)
    return AudioReader(request.mInputPath, request.mInputDescriptor);
  return AudioReader(request.mInputPath);
}

namespace
{
// Where IN's length is known before it is read, a change past it is refused; else the warning
// names what fell after it (see DroppedChangesText).
void CheckChangesWithinInput(const AudioReader& reader, const std::vector<ParameterChange>& changes)
{
  const std::optional<int64_t> known = reader.KnownFrames();
  for (const ParameterChange& change : changes)
    if (known && change.mFrame > 0 && change.mFrame >= *known)
      throw UsageError("a change at frame " + std::to_string(change.mFrame) +
                       " lies past the end of IN (" + std::to_string(*known) + " frames)");
}

// The end of a warning for the changes due at or after IN's last frame read, which were never
// applied; empty where there are none.
std::string DroppedChangesText(const std::vector<ParameterChange>& changes, int64_t framesRead)
{
  std::string dropped;
  for (const ParameterChange& change : changes)
    if (change.mFrame > 0 && change.mFrame >= framesRead)
      dropped += std::string(dropped.empty() ? "" : ", ") + std::to_string(change.mFrame) + ":" +
                 change.mName + "=" + change.mValueText;
  return dropped.empty() ? "" : "; the changes after its end were not applied (" + dropped + ")";
}
} // namespace

int FileRenderer::CheckRequest(const AudioReader& reader, const RenderRequest& request)
{
  if (reader.Channels() > 2)
    throw HostError(request.mInputPath + " has " + std::to_string(reader.Channels()) +
                    " channels; the host renders mono and stereo files only");
  const NamedFile inputFile{"IN", request.mInputPath};
  const NamedFile stateInputFile{"the --load-state file", request.mLoadStatePath};
  const NamedFile outputFile{"OUT", request.mOutputPath};
  CheckOutputIsNotAnother(outputFile, {inputFile, stateInputFile});
  const NamedFile stateFile{"--save-state", request.mSaveStatePath};
  CheckOutputIsNotAnother(stateFile, {inputFile, stateInputFile, outputFile});
  // The caller's files are outputs too, named by their paths.
  for (const PendingFile* file : request.mCommitWith)
    for (const NamedFile& output : {outputFile, stateFile})
      CheckOutputIsNotAnother(output, {{file->Destination(), file->Destination()}});
  CheckChangesWithinInput(reader, request.mChanges);
  return reader.Channels();
}

std::vector<Automation> FileRenderer::Resolved(const Instance& instance,
                                               const std::vector<ParameterChange>& changes)
{
  std::vector<Automation> automation;
  for (const ParameterChange& change : changes)
    automation.push_back(Resolve(instance, change));
  std::stable_sort(automation.begin(), automation.end(),
                   [](const Automation& a, const Automation& b) { return a.mFrame < b.mFrame; });
  return automation;
}

void FileRenderer::ApplyInitialSettings()
{
  // After initialisation: the stored state first, then the host's automation, then audio. The
  // settings at frame 0 come before the first render call, so that a file of no frames (no
  // render call for IN) ends with them too.
  if (!mRequest.mLoadStatePath.empty()) mInstance.LoadState(mStateToLoad);
  if (mRequest.mMasterBypass) mInstance.Automate(mInstance.MasterBypassID(), 1.0);
  for (; mNextChange < mAutomation.size() && mAutomation[mNextChange].mFrame == 0; ++mNextChange)
    mInstance.Automate(mAutomation[mNextChange].mID, mAutomation[mNextChange].mNormalized);
  mInstance.Idle();
}

void FileRenderer::Render()
{
  mStart = std::chrono::steady_clock::now();
  mLastIdle = mStart;
  RenderInput();
  const int64_t frames = mInputRead;
  mLatency = mInstance.Latency();
  const bool shift = mRequest.mCompensateLatency && mLatency > 0;
  if (shift)
    while (mPosition < frames + mLatency)
      RenderBlock(int(std::min<int64_t>(frames + mLatency - mPosition, mRequest.mBlockFrames)),
                  false);
  mOutput->FinishRaw();
  mInstance.Idle();

  if (mStateFile) WriteBytes(*mStateFile, mInstance.SaveState());
  mOutput->LineUp(shift ? mLatency : 0, frames);
}

// IN's frames until it ends, whatever its header said.
void FileRenderer::RenderInput()
{
  // The progress is measured against the length IN's header gives, where it gives one.
  const std::optional<int64_t> claimed = mReader.ClaimedFrames();
  for (int available = FillInput(); available > 0; available = FillInput())
  {
    RenderBlock(std::min(available, mRequest.mBlockFrames), true);
    if (mRequest.mProgress)
      mRequest.mProgress(mPosition, claimed ? std::max(*claimed, mPosition) : 0,
                         mReader.SampleRate());
  }
}

// The frames of IN ready in mInput: at least a block's, unless IN ends first.
int FileRenderer::FillInput()
{
  if (mInputEnd - mInputStart < mRequest.mBlockFrames && !mInputEnded)
  {
    // The rest of the stretch to its front, then IN's next frames after it.
    const int rest = mInputEnd - mInputStart;
    for (auto& channel : mInput.mData)
      std::copy(channel.begin() + mInputStart, channel.begin() + mInputEnd, channel.begin());
    const int wanted = kFileFrames - rest;
    float* fill[2] = {};
    for (int c = 0; c < mChannels; ++c)
      fill[c] = mInput.mData[size_t(c)].data() + rest;
    // IN ends where nothing more comes: a decoder may give fewer frames before its end.
    const int got = mReader.Read(fill, wanted);
    mInputEnded = got == 0;
    mInputRead += got;
    mInputStart = 0;
    mInputEnd = rest + got;
  }
  return mInputEnd - mInputStart;
}

// One host block of at most `frames` frames, of IN or of silence: automation due at its first
// frame, render, write, and now and then the timer wake-up. The block ends early where the next
// change is due.
void FileRenderer::RenderBlock(int frames, bool fromInput)
{
  CheckInterrupt();
  while (mNextChange < mAutomation.size() && mAutomation[mNextChange].mFrame <= mPosition)
  {
    mInstance.Automate(mAutomation[mNextChange].mID, mAutomation[mNextChange].mNormalized);
    ++mNextChange;
  }
  const int64_t end = mNextChange < mAutomation.size()
                          ? std::min(mPosition + frames, mAutomation[mNextChange].mFrame)
                          : mPosition + frames;
  const int count = int(end - mPosition);

  float* const* out = mOutput->Room(count);
  const float* in[2] = {};
  for (int c = 0; c < mChannels; ++c)
    in[c] =
        fromInput ? mInput.mData[size_t(c)].data() + mInputStart : mSilence.mData[size_t(c)].data();
  if (fromInput) mInputStart += count;

  mInstance.Render(in, out, count);
  if (mFirstCall && mRequest.mCompensateLatency) mOutput->HoldBack(mInstance.Latency());
  mFirstCall = false;
  mOutput->Keep(count);

  mPosition += count;
  const auto now = std::chrono::steady_clock::now();
  if (now - mLastIdle >= kIdleInterval)
  {
    mInstance.Idle();
    mLastIdle = now;
  }
}

// One line when IN ended before its header said, or held more than it said, or ended before
// changes that were due: those were never applied.
std::vector<std::string> FileRenderer::Warnings() const
{
  const std::string frames = std::to_string(mInputRead);
  const std::string droppedText = DroppedChangesText(mRequest.mChanges, mInputRead);
  const std::optional<int64_t> claimed = mReader.ClaimedFrames();
  if (mReader.HoldsMore())
    return {mRequest.mInputPath + ": its header states " + std::to_string(*claimed) +
            " frames, but the file holds " + frames + "; rendering those " + frames + droppedText};
  if (claimed && *claimed > mInputRead)
    return {mRequest.mInputPath + ": its header claims " + std::to_string(*claimed) +
            " frames, but the file holds " + frames + "; rendering those " + frames + droppedText};
  if (!droppedText.empty())
    return {mRequest.mInputPath + ": it holds " + frames + " frames" + droppedText};
  return {};
}

std::vector<PendingFile*> FileRenderer::Outputs()
{
  std::vector<PendingFile*> outputs = mOutput->Files();
  if (mStateFile) outputs.push_back(&*mStateFile);
  outputs.insert(outputs.end(), mRequest.mCommitWith.begin(), mRequest.mCommitWith.end());
  return outputs;
}

RenderReport FileRenderer::Commit()
{
  std::vector<PendingFile*> outputs = {&mOutput->Result()};
  if (mStateFile) outputs.push_back(&*mStateFile);
  outputs.insert(outputs.end(), mRequest.mCommitWith.begin(), mRequest.mCommitWith.end());
  PendingFile::CommitAll(outputs);

  RenderReport report;
  report.mFrames = mInputRead;
  report.mSampleRate = mReader.SampleRate();
  report.mChannels = mChannels;
  report.mComponent = ComponentName(mInstance.Component());
  report.mFinalLatency = mLatency;
  report.mLatencyReports = mInstance.Context().LatencyReports();
  report.mWarnings = Warnings();
  report.mSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
  return report;
}
} // namespace

void CheckBlockFrames(int64_t frames, const std::string& text)
{
  if (frames < 1 || frames > Instance::kMaxBlockFrames)
    throw UsageError("--block " + text + ": the block size must be 1 to " +
                     std::to_string(Instance::kMaxBlockFrames));
}

RenderReport RenderFile(const std::shared_ptr<Module>& module, const RenderRequest& request)
{
  CheckBlockFrames(request.mBlockFrames, std::to_string(request.mBlockFrames));
  // All or nothing: the render finishes every output in a temporary file, and only the
  // commit, when nothing else is left to fail, replaces any of them.
  FileRenderer renderer(module, request);
  try
  {
    renderer.Render();
  }
  catch (const HostError& error)
  {
    // Only the temporary files were written; a message that says what was (a signal's) stays.
    std::string message = error.what();
    if (message.find("; nothing was written") == std::string::npos &&
        message.find("; what was written: ") == std::string::npos)
      message += "; nothing was written";
    throw HostError(message + RemoveTemporaryNames(renderer.Outputs()));
  }
  return renderer.Commit();
}

} // namespace vunohost
