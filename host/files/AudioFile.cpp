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
#include "InputHeader.h"

namespace vunohost
{

namespace
{
// The bytes of one sample of a libsndfile format, for the uncompressed encodings; else 0.
int BytesPerSample(int format)
{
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

namespace
{
// libsndfile's virtual I/O over a SoundSource. A stream's length is not known; libsndfile's
// seeks are served by the stream where it can (see InputStream::ReadAt).
sf_count_t SourceLength(void* user)
{
  const SoundSource& source = *static_cast<SoundSource*>(user);
  const std::optional<uint64_t> size = source.mInput->Size();
  if (!size) return SF_COUNT_MAX;
  return sf_count_t(*size > source.mStart ? *size - source.mStart : 0);
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
  SoundSource& source = *static_cast<SoundSource*>(user);
  const sf_count_t from = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? sf_count_t(source.mPosition)
                                               : SourceLength(user);
  if ((offset > 0 && from > SF_COUNT_MAX - offset) || from + offset < 0) return -1;
  source.mPosition = uint64_t(from + offset);
  return sf_count_t(source.mPosition);
}

sf_count_t SourceRead(void* bytes, sf_count_t count, void* user)
{
  SoundSource& source = *static_cast<SoundSource*>(user);
  if (source.mError || count <= 0) return 0;
  try
  {
    const size_t got = source.mInput->ReadAt(source.mStart + source.mPosition,
                                             static_cast<uint8_t*>(bytes), size_t(count));
    source.mPosition += got;
    return sf_count_t(got);
  }
  catch (const HostError& error)
  {
    source.mError = error; // thrown again once libsndfile has returned
    return 0;
  }
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
  return 0;
}

sf_count_t SourceTell(void* user)
{
  return sf_count_t(static_cast<SoundSource*>(user)->mPosition);
}

SF_VIRTUAL_IO kSourceIO = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

void ThrowSourceError(const SoundSource& source)
{
  if (source.mError) throw *source.mError;
}

// Audio data that libsndfile reads as it lies: the same encoding can go on as raw audio.
bool IsUncompressed(int format)
{
  return BytesPerSample(format) > 0;
}
} // namespace

AudioReader::AudioReader(const std::string& path) : mPath(path)
{
  mInput = std::make_unique<InputStream>(path);
  if (!mInput->IsFile() && NeedsSeeking(*mInput)) mInput->Spool();
  try
  {
    Open();
  }
  catch (...)
  {
    if (mFile) sf_close(mFile); // no destructor runs for a constructor that throws
    throw;
  }
  mInput->ForgetEnd(); // from here a read that meets the end is the decoder's
}

void AudioReader::Open()
{
  const std::string& path = mPath;
  const std::optional<WavHeader> header = ReadWavHeader(*mInput);
  SF_INFO info{};
  mSource.mInput = mInput.get();
  mFile = sf_open_virtual(&kSourceIO, SFM_READ, &info, &mSource);
  ThrowSourceError(mSource);
  if (!mFile && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT && mInput->IsNamedFile())
  {
    // Audio without a header that libsndfile knows by its file's name (.gsm, .vox): only the
    // path tells it. A regular file may be opened a second time.
    info = SF_INFO{};
    mFile = sf_open(path.c_str(), SFM_READ, &info);
  }
  if (!mFile)
  {
    const int code = sf_error(nullptr);
    // libsndfile refuses a header without a rate or channels in words of its own.
    if (header && (header->mSampleRate == 0 || header->mSampleRate > INT_MAX))
      throw HostError("cannot read " + path + ": its sample rate (" +
                      std::to_string(header->mSampleRate) + " Hz) is not usable");
    if (header && header->mChannels == 0)
      throw HostError("cannot read " + path + ": it has no channels");
    if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
        code == SF_ERR_UNSUPPORTED_ENCODING)
      throw HostError("cannot read " + path + ": not an audio file in a supported format");
    throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  ThrowSourceError(mSource);
  mFormat = info.format;
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  mDecoderFrames = info.frames;
  if (mSampleRate <= 0 || mChannels <= 0 || mFrames < 0)
    throw HostError("cannot read " + path + ": " +
                    (mSampleRate <= 0
                         ? "its sample rate (" + std::to_string(mSampleRate) + " Hz) is not usable"
                         : std::string("no channels or length")));

  // What the container states, where it states a length and it is no placeholder; libsndfile
  // tells what a file holds, or a guess.
  const bool uncompressed = IsUncompressed(mFormat);
  switch (mFormat & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_RF64:
    if (header && !header->mDataSizeKnown)
      mLengthOpen = true;
    else if (header && uncompressed && header->mBlockAlign == BytesPerSample(mFormat) * mChannels)
      mClaimedFrames = header->ClaimedFrames();
    else
      mClaimedFrames = mFrames;
    break;
  case SF_FORMAT_AIFF:
    if (const std::optional<AiffLength> length = ReadAiffLength(*mInput))
    {
      if (length->mPlaceholder)
        mLengthOpen = true;
      else
        mClaimedFrames = length->mFrames;
    }
    break;
  case SF_FORMAT_FLAC:
    mClaimedFrames = ReadFlacLength(*mInput);
    break;
  case SF_FORMAT_MPEG:
    mClaimedFrames = ReadMp3Length(*mInput);
    break;
  default:
    // Other containers of raw audio state their size, which libsndfile reads.
    if (uncompressed && mFrames != SF_COUNT_MAX) mClaimedFrames = mFrames;
    break;
  }
  if (mLengthOpen || mFrames == SF_COUNT_MAX) mFrames = kUnknownFrames;
  if (mInput->IsFile() && uncompressed && !mLengthOpen)
    mKnownFrames = mFrames; // libsndfile counts what the file holds
  else
    mKnownFrames = mClaimedFrames;
}

AudioReader::~AudioReader()
{
  if (mRest) sf_close(mRest);
  if (mFile) sf_close(mFile);
}

void AudioReader::Seek(int64_t frame)
{
  if (sf_seek(mFile, frame, SEEK_SET) < 0)
    throw HostError("cannot seek in " + mPath + ": " + sf_strerror(mFile));
  mRead = frame;
}

int AudioReader::Read(float* const* channels, int frames)
{
  mInterleaved.resize(size_t(frames) * size_t(mChannels));
  const int read = Decode(mInterleaved.data(), frames);
  for (int i = 0; i < read; ++i)
    for (int c = 0; c < mChannels; ++c)
      channels[c][i] = mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)];
  mRead += read;
  return read;
}

int AudioReader::Decode(float* interleaved, int frames)
{
  if (mEnded || frames <= 0) return 0;
  if (mRest)
  {
    const sf_count_t read = sf_readf_float(mRest, interleaved, frames);
    ThrowSourceError(mRestSource);
    if (read < 0 || (read < frames && sf_error(mRest) != SF_ERR_NO_ERROR))
      throw HostError("cannot read " + mPath + ": " + sf_strerror(mRest));
    mEnded = read == 0;
    return int(read);
  }
  // Up to a placeholder's length libsndfile reads the data itself; a larger read would take
  // bytes past it that the rest then misses.
  const int64_t wanted = mLengthOpen ? std::min<int64_t>(frames, mDecoderFrames - mRead) : frames;
  sf_count_t read = wanted > 0 ? sf_readf_float(mFile, interleaved, wanted) : 0;
  ThrowSourceError(mSource);
  const int error = sf_error(mFile);
  if (read < 0 || (read < wanted && error != SF_ERR_NO_ERROR))
  {
    if (error == SF_ERR_SYSTEM || error == SF_ERR_NO_ERROR)
      throw HostError("cannot read " + mPath + ": " + sf_strerror(mFile));
    read = std::max<sf_count_t>(read, 0);
    // A decoder's error where the bytes ran out means the input ends there (a compressed
    // file cut short ends in the middle of a frame); before that, the data is damaged.
    if (!mInput->ReachedEnd())
      throw HostError("cannot read " + mPath + ": the decoder stopped at frame " +
                      std::to_string(mRead + read) + " (" + sf_strerror(mFile) + ")");
    mEnded = true;
    return int(read);
  }
  if (read > 0) return int(read);
  // libsndfile stops at the header's length: where that was a placeholder, the input goes on
  // to its end. A decoder that stops short of the length stated, before the input's end, has
  // met damaged data without saying so.
  if (mLengthOpen && !mInput->ReachedEnd() && IsUncompressed(mFormat))
  {
    StartRest();
    return Decode(interleaved, frames);
  }
  if (mClaimedFrames && *mClaimedFrames > mRead && !mInput->ReachedEnd() &&
      !IsUncompressed(mFormat))
    throw HostError("cannot read " + mPath + ": the decoder stopped at frame " +
                    std::to_string(mRead) + " (" + sf_strerror(mFile) + ")");
  mEnded = true;
  return 0;
}

// The rest of the input from where libsndfile stopped reading, a whole frame after the data's
// start, as raw audio of the same encoding, byte order and channels: converted by libsndfile
// as the frames before.
void AudioReader::StartRest()
{
  const bool swapped = sf_command(mFile, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  const bool littleHost = first == 1;
  SF_INFO info{};
  info.samplerate = mSampleRate;
  info.channels = mChannels;
  info.format = SF_FORMAT_RAW | (mFormat & SF_FORMAT_SUBMASK) |
                (littleHost != swapped ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
  mRestSource.mInput = mInput.get();
  mRestSource.mStart = mSource.mStart + mSource.mPosition;
  mRest = sf_open_virtual(&kSourceIO, SFM_READ, &info, &mRestSource);
  ThrowSourceError(mRestSource);
  if (!mRest)
    throw HostError("cannot read " + mPath +
                    " past its header's placeholder length: " + sf_strerror(nullptr));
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
  return int64_t((kWavMaxBytes - kWavAllowanceBytes) /
                 (kBytesPerSample * uint64_t(std::max(channels, 1))));
}
} // namespace

WavContainer ContainerFor(int64_t frames, int channels)
{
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
    : mPath(file.Destination()), mPending(file), mSink(std::make_unique<Sink>()),
      mChannels(channels)
{
  const WavContainer container = ContainerFor(expectedFrames, channels);
  mMaxFrames = container == WavContainer::kWav ? WavMaxFrames(channels) : INT64_MAX;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format =
      (container == WavContainer::kWav ? SF_FORMAT_WAV : SF_FORMAT_RF64) | SF_FORMAT_FLOAT;
  mSink->mDescriptor = file.WritingDescriptor();
  SF_VIRTUAL_IO io = {Sink::Length, Sink::Seek, Sink::Read, Sink::Write, Sink::Tell};
  mFile = sf_open_virtual(&io, SFM_WRITE, &info, mSink.get());
  if (!mFile)
  {
    const std::string message = mSink->mError
                                    ? mPending.WriteFailure(mSink->mError)
                                    : "cannot write " + mPath + ": " + sf_strerror(nullptr);
    close(mSink->mDescriptor);
    throw HostError(message);
  }
  // The PEAK chunk holds the time it was written: without it the same audio gives the same
  // bytes in every run.
  sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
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
  mFrames += frames;
  mInterleaved.resize(size_t(frames) * size_t(mChannels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
      mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)] = channels[c][i];
  if (sf_writef_float(mFile, mInterleaved.data(), frames) != frames || mSink->mError)
    throw HostError(mSink->mError ? mPending.WriteFailure(mSink->mError)
                                  : "cannot write " + mPath + ": " + sf_strerror(mFile));
}

void AudioWriter::Close()
{
  SNDFILE* file = mFile;
  mFile = nullptr;
  const int error = sf_error(file);
  const int closed = sf_close(file); // writes the header's sizes
  // On disk before it may replace a file; what is copied into a pipe or a device keeps nothing.
  if (mSink->mError == 0 && mPending.ReplacesFile() && fsync(mSink->mDescriptor) != 0)
    mSink->Failed();
  if (close(mSink->mDescriptor) != 0) mSink->Failed();
  mSink->mDescriptor = -1;
  if (mSink->mError) throw HostError(mPending.WriteFailure(mSink->mError));
  if (closed != 0 || error != SF_ERR_NO_ERROR)
    throw HostError("cannot write " + mPath + ": " +
                    sf_error_number(error != SF_ERR_NO_ERROR ? error : closed));
}

// ---- whole files

AudioData ReadAudioFile(const std::string& path)
{
  AudioReader reader(path);
  AudioData audio;
  audio.mSampleRate = reader.SampleRate();
  audio.mChannels.assign(size_t(reader.Channels()), {});
  constexpr int kBlock = 65536;
  std::vector<std::vector<float>> block(size_t(reader.Channels()), std::vector<float>(kBlock));
  std::vector<float*> pointers;
  for (auto& channel : block)
    pointers.push_back(channel.data());
  for (int got; (got = reader.Read(pointers.data(), kBlock)) > 0;)
    for (size_t c = 0; c < block.size(); ++c)
      audio.mChannels[c].insert(audio.mChannels[c].end(), block[c].begin(), block[c].begin() + got);
  if (reader.ClaimedFrames() && *reader.ClaimedFrames() > audio.Frames())
    throw HostError("cannot read " + path + ": shorter than its header says");
  return audio;
}

void WriteAudio(PendingFile& file, const AudioData& audio)
{
  AudioWriter writer(file, audio.mSampleRate, int(audio.mChannels.size()), audio.Frames());
  std::vector<const float*> pointers;
  for (const auto& channel : audio.mChannels)
    pointers.push_back(channel.data());
  if (audio.Frames() > 0) writer.Write(pointers.data(), int(audio.Frames()));
  writer.Close();
}

} // namespace vunohost
