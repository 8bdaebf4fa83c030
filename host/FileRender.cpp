#include "FileRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "AudioFile.h"
#include "HostErrors.h"
#include "Instance.h"
#include "Interrupt.h"
#include "NumberText.h"
#include "StoredState.h"

namespace vunohost
{

namespace
{
// Frames read from IN and written to OUT at a time.
constexpr int kFileFrames = 65536;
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

// Buffers of one block for every channel, and the pointer arrays to them.
struct BlockBuffers
{
  BlockBuffers(int channels, int frames)
      : mData(size_t(channels), std::vector<float>(size_t(frames), 0.0f))
  {
    for (auto& channel : mData)
      mPointers.push_back(channel.data());
  }
  void Clear(int frames)
  {
    for (auto& channel : mData)
      std::fill(channel.begin(), channel.begin() + frames, 0.0f);
  }
  std::vector<std::vector<float>> mData;
  std::vector<float*> mPointers;
};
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

RenderReport RenderFile(const std::shared_ptr<Module>& module, const RenderRequest& request)
{
  if (request.mBlockFrames < 1 || request.mBlockFrames > Instance::kMaxBlockFrames)
    throw UsageError("--block " + std::to_string(request.mBlockFrames) +
                     ": the block size must be 1 to " + std::to_string(Instance::kMaxBlockFrames));

  AudioReader reader(request.mInputPath);
  if (reader.Channels() > 2)
    throw HostError(request.mInputPath + " has " + std::to_string(reader.Channels()) +
                    " channels; the host renders mono and stereo files only");
  const NamedFile inputFile{"IN", request.mInputPath};
  const NamedFile stateInputFile{"the --load-state file", request.mLoadStatePath};
  const NamedFile outputFile{"OUT", request.mOutputPath};
  CheckOutputIsNotAnother(outputFile, {inputFile, stateInputFile});
  CheckOutputIsNotAnother({"--save-state", request.mSaveStatePath},
                          {inputFile, stateInputFile, outputFile});

  const int64_t frames = reader.Frames();
  if (reader.ClaimedFrames() > frames)
    Warn(request.mInputPath + ": its header claims " + std::to_string(reader.ClaimedFrames()) +
         " frames, but the file holds " + std::to_string(frames) + "; rendering those " +
         std::to_string(frames));
  for (const ParameterChange& change : request.mChanges)
    if (change.mFrame > 0 && change.mFrame >= frames)
      throw UsageError("a change at frame " + std::to_string(change.mFrame) +
                       " lies past the end of IN (" + std::to_string(frames) + " frames)");

  std::vector<uint8_t> state;
  if (!request.mLoadStatePath.empty()) state = ReadStateFile(request.mLoadStatePath);

  const int channels = reader.Channels();
  Instance instance(module, ComponentForChannels(*module, channels),
                    AAX_CSampleRate(reader.SampleRate()));

  std::vector<Automation> automation;
  for (const ParameterChange& change : request.mChanges)
    automation.push_back(Resolve(instance, change));
  std::stable_sort(automation.begin(), automation.end(),
                   [](const Automation& a, const Automation& b) { return a.mFrame < b.mFrame; });
  if (request.mMasterBypass && instance.MasterBypassID().empty())
    throw HostError("the instance has no master bypass parameter");

  // After initialisation: the stored state first, then the host's automation, then audio. The
  // settings at frame 0 come before the first render call, so that a file of no frames (no
  // render call for IN) ends with them too.
  if (!request.mLoadStatePath.empty()) instance.LoadState(state);
  if (request.mMasterBypass) instance.Automate(instance.MasterBypassID(), 1.0);
  size_t nextChange = 0;
  for (; nextChange < automation.size() && automation[nextChange].mFrame == 0; ++nextChange)
    instance.Automate(automation[nextChange].mID, automation[nextChange].mNormalized);
  instance.Idle();

  RenderReport report;
  report.mFrames = frames;
  report.mSampleRate = reader.SampleRate();
  report.mChannels = channels;
  report.mComponent = ComponentName(instance.Component());

  const auto start = std::chrono::steady_clock::now();
  auto lastIdle = start;
  // Every output is made before the render, so that one that cannot be written is found
  // before the time is spent.
  PendingFile raw(request.mOutputPath);
  AudioWriter writer(raw, reader.SampleRate(), channels, frames);
  std::unique_ptr<PendingFile> stateFile;
  if (!request.mSaveStatePath.empty())
    stateFile = std::make_unique<PendingFile>(request.mSaveStatePath);

  // Audio goes through the instance in host blocks but to and from the files in stretches of
  // kFileFrames. With latency compensation OUT starts at the final latency's frame of the raw
  // output: the frames before the latency reported after the first render call are held back
  // instead of written, so that OUT needs no second pass whenever the latency stays as it was.
  BlockBuffers input(channels, kFileFrames);
  BlockBuffers output(channels, kFileFrames);
  const BlockBuffers silence(channels, request.mBlockFrames);
  int inputStart = 0, inputEnd = 0; // the frames of `input` not yet rendered
  int64_t inputRead = 0;            // frames taken from IN
  int outputEnd = 0;                // the frames of `output` not yet written
  std::vector<std::vector<float>> heldBack(
      static_cast<size_t>(channels)); // raw frames before the skip
  int64_t skip = 0;
  bool firstCall = true;

  // One host block: automation due at its first frame, render, write, and now and then the
  // timer wake-up. The block ends early where the next change is due.
  int64_t position = 0;
  const auto renderBlock = [&](int64_t end, bool fromInput)
  {
    CheckInterrupt();
    while (nextChange < automation.size() && automation[nextChange].mFrame <= position)
    {
      instance.Automate(automation[nextChange].mID, automation[nextChange].mNormalized);
      ++nextChange;
    }
    if (nextChange < automation.size()) end = std::min(end, automation[nextChange].mFrame);
    const int count = int(end - position);

    const float* in[2] = {};
    float* out[2] = {};
    if (fromInput && inputEnd - inputStart < count)
    {
      // The rest of the stretch to its front, then IN's next frames after it.
      const int rest = inputEnd - inputStart;
      for (auto& channel : input.mData)
        std::copy(channel.begin() + inputStart, channel.begin() + inputEnd, channel.begin());
      const int wanted = int(std::min<int64_t>(kFileFrames - rest, frames - inputRead));
      float* fill[2] = {};
      for (int c = 0; c < channels; ++c)
        fill[c] = input.mData[size_t(c)].data() + rest;
      if (reader.Read(fill, wanted) != wanted)
        throw HostError("cannot read " + request.mInputPath + ": it ended before its header said");
      inputRead += wanted;
      inputStart = 0;
      inputEnd = rest + wanted;
    }
    if (outputEnd + count > kFileFrames)
    {
      writer.Write(output.mPointers.data(), outputEnd);
      outputEnd = 0;
    }
    for (int c = 0; c < channels; ++c)
    {
      in[c] =
          fromInput ? input.mData[size_t(c)].data() + inputStart : silence.mData[size_t(c)].data();
      out[c] = output.mData[size_t(c)].data() + outputEnd;
    }
    if (fromInput) inputStart += count;

    instance.Render(in, out, count);
    if (firstCall && request.mCompensateLatency)
    {
      const int32_t latency = instance.Latency();
      skip = latency > 0 && latency <= kFileFrames ? latency : 0;
      for (auto& channel : heldBack)
        channel.reserve(size_t(skip));
    }
    firstCall = false;

    int kept = count;
    const int64_t held = int64_t(heldBack[0].size());
    if (held < skip)
    {
      const int hold = int(std::min<int64_t>(skip - held, count));
      for (int c = 0; c < channels; ++c)
      {
        heldBack[size_t(c)].insert(heldBack[size_t(c)].end(), out[c], out[c] + hold);
        std::copy(out[c] + hold, out[c] + count, out[c]);
      }
      kept = count - hold;
    }
    outputEnd += kept;

    position += count;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastIdle >= kIdleInterval)
    {
      instance.Idle();
      lastIdle = now;
    }
  };

  while (position < frames)
  {
    renderBlock(std::min(frames, position + request.mBlockFrames), true);
    if (request.mProgress) request.mProgress(position, frames, reader.SampleRate());
  }
  const int32_t latency = instance.Latency();
  const bool shift = request.mCompensateLatency && latency > 0;
  if (shift)
    while (position < frames + latency)
      renderBlock(std::min(frames + latency, position + request.mBlockFrames), false);
  if (outputEnd > 0) writer.Write(output.mPointers.data(), outputEnd);
  writer.Close();
  instance.Idle();

  report.mFinalLatency = latency;
  report.mLatencyReports = instance.Context().LatencyReports();

  if (stateFile) WriteBytes(*stateFile, instance.SaveState());

  // OUT is the raw output from the final latency on, so that it lines up with IN. What was
  // written starts at the frames held back; where the latency changed since the first call,
  // OUT is put together again from the held-back frames and what was written.
  const int64_t outStart = shift ? latency : 0;
  const int64_t held = int64_t(heldBack[0].size());
  if (outStart != held)
  {
    AudioReader rawReader(raw.TemporaryPath());
    PendingFile aligned(request.mOutputPath);
    AudioWriter alignedWriter(aligned, reader.SampleRate(), channels, frames);
    int64_t copied = 0;
    if (outStart < held)
    {
      const int count = int(std::min<int64_t>(held - outStart, frames));
      float* from[2] = {};
      for (int c = 0; c < channels; ++c)
        from[c] = heldBack[size_t(c)].data() + outStart;
      alignedWriter.Write(from, count);
      copied = count;
    }
    else
      rawReader.Seek(outStart - held);
    while (copied < frames)
    {
      CheckInterrupt();
      const int count = int(std::min<int64_t>(kFileFrames, frames - copied));
      if (rawReader.Read(output.mPointers.data(), count) != count)
        throw HostError("cannot read back " + raw.TemporaryPath());
      alignedWriter.Write(output.mPointers.data(), count);
      copied += count;
    }
    alignedWriter.Close();
    aligned.Commit();
  }
  else
    raw.Commit();
  if (stateFile) stateFile->Commit();

  report.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

} // namespace vunohost
