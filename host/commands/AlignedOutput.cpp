/*
 * Writes OUT in two passes only when needed. Room and Keep collect rendered frames in mBuffer,
 * diverting the first mSkip frames into mHeldBack, and Room writes the buffer to the raw file
 * whenever the next block would not fit. FinishRaw closes the raw file, and LineUp either accepts
 * it as OUT or rebuilds an aligned file from the held-back frames plus the raw file read from a
 * chosen offset. Write passes every stretch to the tap as well as to the file.
 */
#include "AlignedOutput.h"

#include <algorithm>

#include "FileRender.h"
#include "HostErrors.h"
#include "Interrupt.h"

namespace vunohost
{

AlignedOutput::AlignedOutput(const std::string& path, int sampleRate, int channels,
                             int64_t expectedFrames, OutputTap* tap)
    : mPath(path), mSampleRate(sampleRate), mChannels(channels), mTap(tap), mRawFile(path),
      mRawContainer(ContainerFor(expectedFrames, channels)),
      mRawWriter(mRawFile, sampleRate, channels, expectedFrames), mBuffer(channels, kFileFrames),
      mHeldBack(size_t(channels)), mRoom(size_t(channels))
{
}

float* const* AlignedOutput::Room(int frames)
{
  if (mEnd + frames > kFileFrames)
  {
    Write(mRawWriter, mBuffer.mPointers.data(), mEnd);
    mEnd = 0;
  }
  for (int c = 0; c < mChannels; ++c)
    mRoom[size_t(c)] = mBuffer.mData[size_t(c)].data() + mEnd;
  return mRoom.data();
}

void AlignedOutput::HoldBack(int32_t latency)
{
  // A latency that is zero or negative, or larger than kFileFrames, holds back nothing.
  mSkip = latency > 0 && latency <= kFileFrames ? latency : 0;
  for (auto& channel : mHeldBack)
    channel.reserve(size_t(mSkip));
}

void AlignedOutput::Keep(int frames)
{
  int kept = frames;
  const int64_t held = int64_t(mHeldBack[0].size());
  // With mSkip 100 and 64-frame blocks, the first call holds all 64 frames and keeps none; the
  // second call holds 36 and shifts the remaining 28 frames to the start of its room.
  if (held < mSkip)
  {
    const int hold = int(std::min<int64_t>(mSkip - held, frames));
    for (int c = 0; c < mChannels; ++c)
    {
      float* out = mRoom[size_t(c)];
      mHeldBack[size_t(c)].insert(mHeldBack[size_t(c)].end(), out, out + hold);
      std::copy(out + hold, out + frames, out);
    }
    kept = frames - hold;
  }
  mEnd += kept;
}

void AlignedOutput::FinishRaw()
{
  if (mEnd > 0) Write(mRawWriter, mBuffer.mPointers.data(), mEnd);
  mRawWriter.Close();
}

void AlignedOutput::LineUp(int64_t outStart, int64_t frames)
{
  const int64_t held = int64_t(mHeldBack[0].size());
  // The raw file already is OUT when it starts exactly at the final latency and its container fits
  // the actual length.
  if (outStart == held && ContainerFor(frames, mChannels) == mRawContainer) return;

  if (mTap) mTap->Start();
  AudioReader rawReader(mRawFile.TemporaryPath(), mRawFile.ReadableDescriptor());
  mAlignedFile.emplace(mPath);
  AudioWriter alignedWriter(*mAlignedFile, mSampleRate, mChannels, frames);
  int64_t copied = 0;
  // The raw file begins at input frame held, so earlier frames come from mHeldBack starting at
  // outStart, and the raw reader then continues from its own first frame.
  if (outStart < held)
  {
    const int count = int(std::min<int64_t>(held - outStart, frames));
    float* from[2] = {};
    for (int c = 0; c < mChannels; ++c)
      from[c] = mHeldBack[size_t(c)].data() + outStart;
    Write(alignedWriter, from, count);
    copied = count;
  }
  else if (outStart > held)
    rawReader.Seek(outStart - held);
  while (copied < frames)
  {
    CheckInterrupt();
    const int count = int(std::min<int64_t>(kFileFrames, frames - copied));
    // A short read means the raw file ends before the requested length, so the step fails instead
    // of writing a truncated OUT.
    if (rawReader.Read(mBuffer.mPointers.data(), count) != count)
      throw HostError("cannot read back " + mRawFile.TemporaryPath());
    Write(alignedWriter, mBuffer.mPointers.data(), count);
    copied += count;
  }
  alignedWriter.Close();
}

std::vector<PendingFile*> AlignedOutput::Files()
{
  std::vector<PendingFile*> files = {&mRawFile};
  if (mAlignedFile) files.push_back(&*mAlignedFile);
  return files;
}

void AlignedOutput::Write(AudioWriter& writer, const float* const* channels, int frames)
{
  writer.Write(channels, frames);
  if (mTap) mTap->Take(channels, mChannels, frames);
}

} // namespace vunohost
