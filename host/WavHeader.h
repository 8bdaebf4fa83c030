// What a WAV (or RF64) or AIFF file's header says about its audio, read directly from the file:
// libsndfile quietly takes a file whose header claims more audio than the file holds for the
// shorter file it is, and refuses one of rate 0 with an internal message. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vunohost
{

struct WavHeader
{
  uint32_t mSampleRate = 0;
  int mChannels = 0;
  int mBlockAlign = 0;         // bytes per frame
  uint64_t mDataBytes = 0;     // the audio data's size as the header gives it
  uint64_t mHeldDataBytes = 0; // the bytes the file holds from the audio data's start on
  bool mDataSizeKnown = true;  // false for a stream's header that leaves the size open

  // The header claims more audio than the file holds.
  bool CutShort() const { return mDataSizeKnown && mDataBytes > mHeldDataBytes; }
  // The frames the header claims; 0 without a frame size.
  int64_t ClaimedFrames() const;
};

// The header of a RIFF/WAVE or RF64 file up to its audio data; nothing for a file of another
// format, or one whose header breaks off before the data.
std::optional<WavHeader> ReadWavHeader(const std::string& path);

// True when a stream's data length, `frames` of `bytesPerFrame` bytes as libsndfile reads it
// from the header, is one of the sizes a writer that cannot seek puts there for "not known":
// the open size, or the placeholder sox writes.
bool IsPlaceholderLength(int64_t frames, int bytesPerFrame);

// The frames the COMM chunk of an AIFF or AIFF-C file claims; nothing for a file of another
// format, or one whose header breaks off before it.
std::optional<int64_t> ReadAiffClaimedFrames(const std::string& path);

} // namespace vunohost
