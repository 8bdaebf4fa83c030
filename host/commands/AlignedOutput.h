// OUT as a render writes it, lined up with IN: the instance's output goes into a raw file as it
// comes, but for the frames before the latency the instance reports at its first render call,
// which are held back; once the final latency is known, OUT is the raw output from that frame
// on. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "BlockBuffers.h"
#include "OutputFile.h"

namespace vunohost
{

class OutputTap;

// Audio goes through the instance in host blocks but to the file in stretches of kFileFrames.
// Holding back the frames of the first latency lets OUT need no second pass whenever the
// latency stays as it was.
class AlignedOutput
{
public:
  // Makes OUT's raw file, in the container for the frames IN is expected to hold (its header's
  // length). `tap`, where given, takes OUT's audio as it is written. Throws HostError.
  AlignedOutput(const std::string& path, int sampleRate, int channels, int64_t expectedFrames,
                OutputTap* tap);

  // Room for `frames` (at most kFileFrames) more frames of the instance's output, one pointer
  // per channel; what the buffer held is written out first where it has no room left.
  float* const* Room(int frames);
  // The latency the instance reported after its first render call: as many frames from the
  // start are held back instead of written (none beyond kFileFrames).
  void HoldBack(int32_t latency);
  // Takes the `frames` frames the instance rendered into Room.
  void Keep(int frames);
  // Writes what the buffer still holds and finishes the raw file. Throws HostError.
  void FinishRaw();
  // Finishes OUT as the raw output from frame `outStart` on (the final latency, 0 without
  // compensation), `frames` frames long (IN's), in the container for that length. Where the
  // latency changed since the first call, or IN ended before the length the raw file's
  // container was chosen for, OUT is put together again in a file of its own from the frames
  // held back and what was written. Throws HostError (a signal too).
  void LineUp(int64_t outStart, int64_t frames);

  // The file that is OUT once lined up.
  PendingFile& Result() { return mAlignedFile ? *mAlignedFile : mRawFile; }
  // Every file made so far, in the order made.
  std::vector<PendingFile*> Files();

private:
  void Write(AudioWriter& writer, const float* const* channels, int frames);

  std::string mPath;
  int mSampleRate;
  int mChannels;
  OutputTap* mTap;
  // The raw output, but for the frames held back, and OUT put together again where the raw
  // output does not line up or needs the other container.
  PendingFile mRawFile;
  WavContainer mRawContainer;
  AudioWriter mRawWriter;
  std::optional<PendingFile> mAlignedFile;

  BlockBuffers mBuffer;
  int mEnd = 0; // the frames of mBuffer not yet written
  std::vector<std::vector<float>> mHeldBack;
  int64_t mSkip = 0; // the frames to hold back
  std::vector<float*> mRoom;
};

} // namespace vunohost
