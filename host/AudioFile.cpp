/*
 * Reads audio through libsndfile as separate float channels and writes 32-bit float WAV or RF64
 * through a virtual-I/O sink that keeps the system's errno. AudioReader opens and checks a file,
 * then works out the length its header claims from a WAV or AIFF header or from libsndfile's own
 * count; Read deinterleaves blocks and treats a decoder failure as the end of the data.
 * AudioWriter picks its container from the expected frames and refuses frames past the WAV limit.
 * Close must run to write the header's sizes and fsync before the pending file is committed.
 */
#include "AudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "HostErrors.h"
#include "WavHeader.h"

namespace vunohost
{

namespace
{
std::string SystemError()
{
  // Reads errno as it stands, so it is called straight after the failed call; ReadWholeFile takes
  // it before close, which may change errno.
  return std::strerror(errno);
}

// The bytes of one sample of a libsndfile format, for the uncompressed encodings; else 0.
int BytesPerSample(int format)
{
  // Only the subtype bits count: a 24-bit PCM file of any container gives 3, a compressed subtype
  // gives 0.
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return 1;
  case SF_FORMAT_PCM_16:
    return 2;
  case SF_FORMAT_PCM_24:
    return 3;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    return 4;
  case SF_FORMAT_DOUBLE:
    return 8;
  default:
    return 0;
  }
}
} // namespace

// ---- reader

AudioReader::AudioReader(const std::string& path) : mPath(path)
{
  struct stat status;
  // Checked before libsndfile opens the file, so a missing path or a directory gets the system's
  // reason rather than libsndfile's words.
  if (stat(path.c_str(), &status) != 0)
    throw HostError("cannot read " + path + ": " + SystemError());
  if (S_ISDIR(status.st_mode)) throw HostError("cannot read " + path + ": it is a directory");
  const std::optional<WavHeader> header = ReadWavHeader(path);
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile)
  {
    // With a null handle, sf_error gives the error of the last failed open.
    const int code = sf_error(nullptr);
    if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
        code == SF_ERR_UNSUPPORTED_ENCODING)
      throw HostError("cannot read " + path + ": not an audio file in a supported format");
    // Format errors are ruled out first; a permission problem then gets the system's reason.
    if (access(path.c_str(), R_OK) != 0)
      throw HostError("cannot read " + path + ": " + SystemError());
    // libsndfile refuses a header without a rate or channels in words of its own.
    if (header && (header->mSampleRate == 0 || header->mSampleRate > INT_MAX))
      throw HostError("cannot read " + path + ": its sample rate (" +
                      std::to_string(header->mSampleRate) + " Hz) is not usable");
    if (header && header->mChannels == 0)
      throw HostError("cannot read " + path + ": it has no channels");
    throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  if (mSampleRate <= 0 || mChannels <= 0 || mFrames < 0)
  {
    // A constructor that throws runs no destructor, so the file is closed here and mFile is
    // cleared.
    sf_close(mFile);
    mFile = nullptr;
    throw HostError("cannot read " + path + ": " +
                    (mSampleRate <= 0
                         ? "its sample rate (" + std::to_string(mSampleRate) + " Hz) is not usable"
                         : std::string("no channels or length")));
  }
  // What the header claims, where libsndfile tells only what a file holds.
  mClaimedFrames = mFrames;
  if (header)
  {
    if (!header->mDataSizeKnown) mClaimedFrames.reset();
    // A header cut short claims more than the file holds: with 30000 frames read and a header
    // claiming 48000 frames, the claim is 48000.
    if (header->CutShort()) mClaimedFrames = std::max(mFrames, header->ClaimedFrames());
  }
  else if (const std::optional<int64_t> aiffFrames = ReadAiffClaimedFrames(path))
    mClaimedFrames = std::max(mFrames, *aiffFrames);
  else if (!info.seekable && IsPlaceholderLength(mFrames, BytesPerSample(info.format) * mChannels))
    mClaimedFrames.reset();
  // Applied last, so it overrides any claim set above.
  if (mFrames == SF_COUNT_MAX) mClaimedFrames.reset(); // libsndfile's "not known" (an Ogg stream)
}

AudioReader::~AudioReader()
{
  if (mFile) sf_close(mFile);
}

void AudioReader::Seek(int64_t frame)
{
  if (sf_seek(mFile, frame, SEEK_SET) < 0)
    throw HostError("cannot seek in " + mPath + ": " + sf_strerror(mFile));
}

int AudioReader::Read(float* const* channels, int frames)
{
  // After a decoder failure, every later call returns 0 without calling libsndfile.
  if (mUndecodable) return 0;
  mInterleaved.resize(size_t(frames) * size_t(mChannels));
  sf_count_t read = sf_readf_float(mFile, mInterleaved.data(), frames);
  // A short read without an error is a normal end; only a negative count, or a short read with an
  // error set, enters this branch.
  if (read < 0 || (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR))
  {
    // The system's errors fail the read; a decoder's mean the data ends here (a file cut
    // short ends in the middle of a frame of FLAC or MP3).
    if (sf_error(mFile) == SF_ERR_SYSTEM || sf_error(mFile) == SF_ERR_NO_ERROR)
      throw HostError("cannot read " + mPath + ": " + sf_strerror(mFile));
    mUndecodable = true;
    read = std::max<sf_count_t>(read, 0);
  }
  // Sample c of frame i sits at i x channels + c: in stereo, frame 3's right sample is at index 7.
  for (sf_count_t i = 0; i < read; ++i)
    for (int c = 0; c < mChannels; ++c)
      channels[c][i] = mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)];
  return int(read);
}

// ---- writer

namespace
{
// A WAV file's sizes are 32-bit: the whole file less 8 bytes must fit them.
constexpr uint64_t kWavMaxBytes = 0xFFFFFFFFull;
// Room for the header chunks and for the frames of a latency tail beyond the expected ones.
constexpr uint64_t kWavAllowanceBytes = 1u << 20;
constexpr uint64_t kBytesPerSample = sizeof(float);

int64_t WavMaxFrames(int channels)
{
  // For stereo: (4294967295 - 1048576) / 8 = 536739839 frames. A channel count below 1 is treated
  // as 1, so the divisor is never 0.
  return int64_t((kWavMaxBytes - kWavAllowanceBytes) /
                 (kBytesPerSample * uint64_t(std::max(channels, 1))));
}
} // namespace

WavContainer ContainerFor(int64_t frames, int channels)
{
  // Strictly more than the limit gives RF64; exactly the limit stays WAV.
  return frames > WavMaxFrames(channels) ? WavContainer::kRF64 : WavContainer::kWav;
}

// libsndfile writes through these calls, so that a write that fails keeps the system's reason
// (it would give its own "System error"). They return what was done, never throw.
struct AudioWriter::Sink
{
  int mDescriptor = -1;
  int mError = 0; // the first errno of a failed call, 0 while none failed

  static Sink& Of(void* user) { return *static_cast<Sink*>(user); }
  void Failed()
  {
    // Only the first errno is kept, so a later failure, such as the close in Close, cannot replace
    // the cause.
    if (mError == 0) mError = errno;
  }
  static sf_count_t Length(void* user)
  {
    struct stat status;
    if (fstat(Of(user).mDescriptor, &status) == 0) return status.st_size;
    Of(user).Failed();
    return -1;
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user)
  {
    const off_t at = lseek(Of(user).mDescriptor, off_t(offset), whence);
    if (at < 0) Of(user).Failed();
    return at;
  }
  static sf_count_t Tell(void* user) { return Seek(0, SEEK_CUR, user); }
  static sf_count_t Read(void* bytes, sf_count_t count, void* user)
  {
    sf_count_t done = 0;
    while (done < count)
    {
      const ssize_t got =
          read(Of(user).mDescriptor, static_cast<char*>(bytes) + done, size_t(count - done));
      // An interrupted call is retried; a return of 0 or an error ends the loop with the bytes
      // done so far.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Of(user).Failed();
      if (got <= 0) break;
      done += got;
    }
    return done;
  }
  static sf_count_t Write(const void* bytes, sf_count_t count, void* user)
  {
    sf_count_t done = 0;
    while (done < count)
    {
      const ssize_t written =
          write(Of(user).mDescriptor, static_cast<const char*>(bytes) + done, size_t(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0)
      {
        // A write of 0 bytes sets no errno, so EIO is set for Failed to record a reason.
        if (written == 0) errno = EIO;
        Of(user).Failed();
        break;
      }
      done += written;
    }
    return done;
  }
};

AudioWriter::AudioWriter(PendingFile& file, int sampleRate, int channels, int64_t expectedFrames)
    : mPath(file.Destination()), mSink(std::make_unique<Sink>()), mChannels(channels)
{
  const WavContainer container = ContainerFor(expectedFrames, channels);
  // RF64 sets no practical limit, so the check in Write never refuses its frames.
  mMaxFrames = container == WavContainer::kWav ? WavMaxFrames(channels) : INT64_MAX;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format =
      (container == WavContainer::kWav ? SF_FORMAT_WAV : SF_FORMAT_RF64) | SF_FORMAT_FLOAT;
  // The sink owns the descriptor from here: it is closed on a failed open, in Close or in the
  // destructor.
  mSink->mDescriptor = file.WritingDescriptor();
  SF_VIRTUAL_IO io = {Sink::Length, Sink::Seek, Sink::Read, Sink::Write, Sink::Tell};
  mFile = sf_open_virtual(&io, SFM_WRITE, &info, mSink.get());
  if (!mFile)
  {
    // The system's reason is preferred over libsndfile's message.
    const std::string reason = mSink->mError ? std::strerror(mSink->mError) : sf_strerror(nullptr);
    close(mSink->mDescriptor);
    throw HostError("cannot write " + mPath + ": " + reason);
  }
}

AudioWriter::~AudioWriter()
{
  if (mFile) sf_close(mFile);
  if (mSink->mDescriptor >= 0) close(mSink->mDescriptor);
}

void AudioWriter::Write(const float* const* channels, int frames)
{
  // Past its 32-bit sizes a WAV file would be corrupt: never write one.
  if (frames > mMaxFrames - mFrames)
    throw HostError("cannot write " + mPath +
                    ": more audio than the WAV file was made for (4 GiB)");
  // Counted before the write, so frames of a failed write still count toward the limit.
  mFrames += frames;
  mInterleaved.resize(size_t(frames) * size_t(mChannels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
      mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)] = channels[c][i];
  // Either a short count or a recorded errno fails the write.
  if (sf_writef_float(mFile, mInterleaved.data(), frames) != frames || mSink->mError)
    throw HostError("cannot write " + mPath + ": " +
                    (mSink->mError ? std::strerror(mSink->mError) : sf_strerror(mFile)));
}

void AudioWriter::Close()
{
  SNDFILE* file = mFile;
  // Cleared first, so the destructor never closes the handle again, even when Close throws.
  mFile = nullptr;
  // Read before sf_close, which frees the handle.
  const int error = sf_error(file);
  const int closed = sf_close(file); // writes the header's sizes
  // On disk before it may replace a file.
  if (mSink->mError == 0 && fsync(mSink->mDescriptor) != 0) mSink->Failed();
  if (close(mSink->mDescriptor) != 0) mSink->Failed();
  mSink->mDescriptor = -1;
  // A system error takes precedence over libsndfile's code.
  if (mSink->mError) throw HostError("cannot write " + mPath + ": " + std::strerror(mSink->mError));
  if (closed != 0 || error != SF_ERR_NO_ERROR)
    throw HostError("cannot write " + mPath + ": " +
                    sf_error_number(error != SF_ERR_NO_ERROR ? error : closed));
}

// ---- whole files

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes)
{
  // O_CLOEXEC keeps the descriptor from passing to a child process.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw HostError("cannot read " + path + ": " + SystemError());
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode))
  {
    close(descriptor);
    throw HostError("cannot read " + path + ": it is a directory");
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  for (;;)
  {
    const ssize_t got = read(descriptor, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
    {
      const std::string reason = SystemError();
      close(descriptor);
      throw HostError("cannot read " + path + ": " + reason);
    }
    if (got == 0) break;
    // Checked before appending: a file of exactly maxBytes is read whole, one byte more throws.
    if (bytes.size() + size_t(got) > maxBytes)
    {
      close(descriptor);
      throw HostError("cannot read " + path + ": larger than " + std::to_string(maxBytes) +
                      " bytes");
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(descriptor);
  return bytes;
}

AudioData ReadAudioFile(const std::string& path)
{
  AudioReader reader(path);
  AudioData audio;
  audio.mSampleRate = reader.SampleRate();
  // Each channel is sized to Frames() before the single Read fills it.
  audio.mChannels.assign(size_t(reader.Channels()), std::vector<float>(size_t(reader.Frames())));
  std::vector<float*> pointers;
  for (auto& channel : audio.mChannels)
    pointers.push_back(channel.data());
  const int64_t got = reader.Frames() > 0 ? reader.Read(pointers.data(), int(reader.Frames())) : 0;
  // Any shortfall, including data that stopped decoding, throws rather than returning padded
  // silence.
  if (got != reader.Frames())
    throw HostError("cannot read " + path + ": shorter than its header says");
  return audio;
}

void WriteAudio(PendingFile& file, const AudioData& audio)
{
  // The expected frames are the actual frames, so the container fits the data.
  AudioWriter writer(file, audio.mSampleRate, int(audio.mChannels.size()), audio.Frames());
  std::vector<const float*> pointers;
  for (const auto& channel : audio.mChannels)
    pointers.push_back(channel.data());
  // With no frames, Write is skipped, and Close still writes a file holding only its header.
  if (audio.Frames() > 0) writer.Write(pointers.data(), int(audio.Frames()));
  writer.Close();
}

void WriteAudioFile(const std::string& path, const AudioData& audio)
{
  PendingFile file(path);
  WriteAudio(file, audio);
  // Reached only when WriteAudio returned without throwing.
  file.Commit();
}

} // namespace vunohost
