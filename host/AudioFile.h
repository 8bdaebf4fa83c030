// Audio files through libsndfile, and the files the host writes: every output goes to a
// temporary file and reaches its destination only once it is complete, so that nothing
// half-written is ever left behind. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A file written under a temporary name; without a commit the destructor removes it. For a
// destination that is a regular file or not there yet, the temporary file is in the folder
// where the destination's symbolic links end, and the commit renames it over that file (the
// links stay), with the permission bits of the file it replaces and, where the process may set
// them, its owner and group. A destination that is a device or a FIFO is never replaced: the
// temporary file is in the system's temporary folder, and the commit copies it into the
// destination.
class PendingFile
{
public:
  // Creates the temporary file. Throws HostError when the folder cannot take it, the
  // destination is a directory, or it is a file this user may not open for writing.
  explicit PendingFile(const std::string& destination);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& TemporaryPath() const { return mTemporaryPath; }
  const std::string& Destination() const { return mDestination; }
  // A descriptor of the temporary file for a writer, which closes it.
  int WritingDescriptor();
  // Commits this file alone (see CommitAll). Throws HostError.
  void Commit();

  // Commits finished files all or nothing, as far as the system allows: each is checked
  // first, then every device and FIFO is fed (waiting for a FIFO's reader), and only then is
  // any existing file replaced. A failure or a signal before the replacements leaves every
  // regular destination as it was; its message ends by saying exactly what was written
  // ("nothing was written", or what reached which device or FIFO). Throws HostError.
  static void CommitAll(const std::vector<PendingFile*>& files);

private:
  void PrepareReplacement();
  void CopyIntoDestination();
  void Replace();
  std::string WrittenText() const; // "" when nothing of it was written

  std::string mDestination;
  std::string mTarget;      // where the links end: the file the rename replaces
  bool mWritesInto = false; // a device or FIFO: copied into, never replaced
  bool mIntoFifo = false;
  std::string mTemporaryPath;
  int mDescriptor = -1;      // of the temporary file, open until the object ends
  bool mRenamed = false;     // the destination holds the temporary file
  uint64_t mCopiedBytes = 0; // fed into the device or FIFO
  uint64_t mBytes = 0;       // the finished file's size, known once the copy starts
  bool mCopied = false;      // all of it fed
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

  // Writes `frames` frames of channels[c]. Throws HostError (a full disk, ...).
  void Write(const float* const* channels, int frames);
  // Finishes the file's header and closes it. Throws HostError.
  void Close();

private:
  std::string mPath;
  SNDFILE* mFile = nullptr;
  int mChannels;
  int64_t mFrames = 0; // written so far
  int64_t mMaxFrames;  // what the container holds
  std::vector<float> mInterleaved;
};

// Writes bytes as they are into a pending file and closes it. Throws HostError.
void WriteBytes(PendingFile& file, const std::vector<uint8_t>& bytes);

// The whole file, at most maxBytes of it (a longer file throws HostError, as does a missing
// or unreadable one).
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

// True when both paths name the same file, through links and other spellings too: each is
// followed through its symbolic links (chains, `..` in their targets) to the file a write
// would reach, which may not exist yet; then the same existing file (hard links too), or the
// same name in the same folder.
bool SameFile(const std::string& first, const std::string& second);

// A file a command reads or writes, with the name the command line gives it ("IN", "OUT",
// "--save-state").
struct NamedFile
{
  std::string mName;
  std::string mPath;
};

// Throws UsageError when `output` is the same file as one of `others` (see SameFile): writing
// it would destroy a file the command reads, or another of its outputs. Entries with an empty
// path are left out.
void CheckOutputIsNotAnother(const NamedFile& output, const std::vector<NamedFile>& others);

// A whole audio file in memory, for the demo's measurements and for tests.
struct AudioData
{
  int mSampleRate = 0;
  std::vector<std::vector<float>> mChannels;
  int64_t Frames() const { return mChannels.empty() ? 0 : int64_t(mChannels[0].size()); }
};
AudioData ReadAudioFile(const std::string& path);
// Writes a 32-bit float WAV (RF64 beyond 4 GiB) through a pending file. Throws HostError.
void WriteAudioFile(const std::string& path, const AudioData& audio);

} // namespace vunohost
