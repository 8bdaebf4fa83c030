// Audio files through libsndfile: reading any format it knows, writing 32-bit float WAV (or
// RF64) into a pending file. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OutputFile.h"

typedef struct sf_private_tag SNDFILE;

namespace vunohost
{

// Reads any format libsndfile knows, block by block, as separate float channels.
class AudioReader
{
public:
  // Throws HostError when the file is missing, unreadable or of an unknown format.
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  // The frames libsndfile expects to read: for most files what they hold, but the header's
  // length for a stream, a compressed file or one whose header says more than it holds, so
  // that the input may end before it.
  int64_t Frames() const { return mFrames; }
  // The frames the header claims (at least Frames()); nothing when it gives no usable length
  // (a stream's header written before its length was known).
  std::optional<int64_t> ClaimedFrames() const { return mClaimedFrames; }

  // Moves to a frame. Throws HostError.
  void Seek(int64_t frame);
  // Reads up to `frames` frames into channels[c] (each room for `frames`); returns the frames
  // read, fewer than asked near the input's end and 0 once it has ended: at its end, or where
  // its data can no longer be decoded (a compressed file cut short). Throws HostError on a
  // system's read error.
  int Read(float* const* channels, int frames);

private:
  std::string mPath;
  SNDFILE* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  std::optional<int64_t> mClaimedFrames;
  bool mUndecodable = false; // the decoder failed: the data ends there
  std::vector<float> mInterleaved;
};

// The container of a 32-bit float file: WAV while its 32-bit sizes hold the file, RF64 (the
// same with 64-bit sizes) beyond 4 GiB.
enum class WavContainer
{
  kWav,
  kRF64,
};
// The container for `frames` frames of `channels` channels, with room for the header and a
// plug-in's latency tail.
WavContainer ContainerFor(int64_t frames, int channels);

// Writes a 32-bit float WAV file of the given rate and channels into a pending file; RF64
// when the frames it is expected to hold would pass the WAV file's 4 GiB.
class AudioWriter
{
public:
  AudioWriter(PendingFile& file, int sampleRate, int channels, int64_t expectedFrames);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes `frames` frames of channels[c]. Throws HostError with the system's reason (a full
  // disk, a file-size limit, ...).
  void Write(const float* const* channels, int frames);
  // Finishes the file's header and closes it. Throws HostError.
  void Close();

  struct Sink; // where libsndfile's writes go, and why one failed

private:
  std::string mPath;
  std::unique_ptr<Sink> mSink;
  SNDFILE* mFile = nullptr;
  int mChannels;
  int64_t mFrames = 0; // written so far
  int64_t mMaxFrames;  // what the container holds
  std::vector<float> mInterleaved;
};

// The whole file, at most maxBytes of it (a longer file throws HostError, as does a missing
// or unreadable one).
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

// A whole audio file in memory, for the demo's measurements and for tests.
struct AudioData
{
  int mSampleRate = 0;
  std::vector<std::vector<float>> mChannels;
  int64_t Frames() const { return mChannels.empty() ? 0 : int64_t(mChannels[0].size()); }
};
AudioData ReadAudioFile(const std::string& path);
// Writes a 32-bit float WAV (RF64 beyond 4 GiB) into a pending file, left to the caller to
// commit. Throws HostError.
void WriteAudio(PendingFile& file, const AudioData& audio);
// The same through a pending file of its own, committed. Throws HostError.
void WriteAudioFile(const std::string& path, const AudioData& audio);

} // namespace vunohost
