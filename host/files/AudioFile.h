// Audio files through libsndfile: reading any format it knows, writing 32-bit float WAV (or
// RF64) into a pending file. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostErrors.h"
#include "InputFormat.h"
#include "InputHeader.h"
#include "InputStream.h"
#include "OutputFile.h"

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace vunohost
{

struct SoundSource; // what libsndfile reads of the input (AudioFile.cpp)

// Reads the formats the host states (see SniffContainer), block by block, as separate float
// channels, through one InputStream opened once. WAV, RF64, W64, AU, AIFF and CAF of plain
// encodings (PCM, float, A-law, mu-law) are read in order from the header the host read itself,
// a stream as it comes; every other is given to libsndfile from a file, a stream first copied
// whole, so that the same bytes give the same result however they arrive.
class AudioReader
{
public:
  // Throws HostError when the input is missing, unreadable or of a format the host refuses.
  explicit AudioReader(const std::string& path);
  // Reads a file the host holds open itself (see InputStream); `name` names it in messages.
  AudioReader(const std::string& name, int descriptor);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  // The frames libsndfile expects to read: for most files what they hold, but the header's
  // length for a stream, a compressed file or one whose header says more than it holds, so
  // that the input may end before it; kUnknownFrames where the header gives no usable length.
  int64_t Frames() const { return mFrames; }
  static constexpr int64_t kUnknownFrames = INT64_MAX;
  // The frames the container states (a WAV, RF64 or AIFF size, FLAC's total samples, an MP3's
  // Xing or LAME count), where it states them and they are not a placeholder.
  std::optional<int64_t> ClaimedFrames() const { return mClaimedFrames; }
  // The frames known before reading, past which no change can fall: what an uncompressed file
  // holds, else the length claimed; nothing where neither is known.
  std::optional<int64_t> KnownFrames() const { return mKnownFrames; }

  // True once a FLAC ended past the total its header states: it held more than it said.
  bool HoldsMore() const { return mHoldsMore; }

  // Moves to a frame of a file. Throws HostError.
  void Seek(int64_t frame);
  // Reads up to `frames` frames into channels[c] (each room for `frames`); returns the frames
  // read, fewer than asked near the input's end and 0 once it has ended: at its end, or where
  // its bytes ran out in the middle of a compressed frame. Throws HostError on a system's read
  // error, a signal, and a decoder that fails before the input's end.
  int Read(float* const* channels, int frames);

private:
  AudioReader(const std::string& name, std::unique_ptr<InputStream> input);
  void CheckWavHeader(const std::optional<WavHeader>& header) const;
  // `encoding`: libsndfile's, with its byte order.
  void OpenInOrder(const WavHeader& header, int encoding);
  std::optional<WavHeader> ReadFmtHeader(InputContainer container);
  bool OpenOwnHeader(InputContainer container, const std::optional<WavHeader>& header);
  // Through libsndfile, which reads the header itself.
  void Open(InputContainer container, const std::optional<WavHeader>& header);
  void OpenDecoder(InputContainer container, SF_INFO& info);
  void TakeStatedLength(const std::optional<WavHeader>& header);
  void HideFlacTotal();
  void StartPastLength(); // reads on past a placeholder's length
  int Decode(float* interleaved, int frames);

  std::string mPath;
  std::unique_ptr<InputStream> mInput;
  std::unique_ptr<SoundSource> mSource;
  SNDFILE* mFile = nullptr;
  int mFormat = 0;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  int64_t mDecoderFrames = 0; // libsndfile's count
  std::optional<int64_t> mClaimedFrames;
  std::optional<int64_t> mKnownFrames;
  bool mLengthOpen = false;          // the header's length is a placeholder: read on to the end
  bool mInOrder = false;             // raw audio from the data's start (see OpenInOrder)
  int64_t mInOrderLimit = INT64_MAX; // its frames, where the header states them
  bool mByName = false; // libsndfile reads the file by its path: the stream sees none of it
  bool mFlac = false;
  bool mHoldsMore = false;
  int64_t mRead = 0; // frames read
  bool mEnded = false;
  // Past a placeholder's length: the rest of the input as raw audio of the same encoding.
  std::unique_ptr<SoundSource> mPastLengthSource;
  SNDFILE* mPastLength = nullptr;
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
  const PendingFile& mPending;
  std::unique_ptr<Sink> mSink;
  SNDFILE* mFile = nullptr;
  int mChannels;
  int64_t mFrames = 0; // written so far
  int64_t mMaxFrames;  // what the container holds
  std::vector<float> mInterleaved;
};

// A whole audio file in memory, for the demo's measurements and for tests; throws HostError
// where it ends before its header says.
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

} // namespace vunohost
