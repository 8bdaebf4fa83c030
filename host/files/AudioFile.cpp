#include "AudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "HostErrors.h"
#include "InputFormat.h"
#include "InputHeader.h"
#include "Interrupt.h"
#include "SystemError.h"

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

// libsndfile's view of the input through its virtual I/O: where it reads, and what failed
// there (a system's error, a signal), since no exception may pass through libsndfile.
struct SoundSource
{
  InputStream* mInput = nullptr;
  uint64_t mStart = 0;    // the input's byte where this view starts
  uint64_t mPosition = 0; // in the view
  std::optional<HostError> mError;
  // Bytes of the input shown to libsndfile masked: mMasks[i] over byte mMaskedAt + i.
  uint64_t mMaskedAt = UINT64_MAX;
  uint8_t mMasks[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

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
    for (size_t i = 0; i < sizeof(source.mMasks); ++i)
    {
      const uint64_t at = source.mMaskedAt + i;
      if (at >= source.mPosition && at < source.mPosition + got)
        static_cast<uint8_t*>(bytes)[at - source.mPosition] &= source.mMasks[i];
    }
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

// Audio data that libsndfile reads as it lies: the same encoding can go on as raw audio. FLAC
// gives its samples' size as its encoding too.
bool IsUncompressed(int format)
{
  const int container = format & SF_FORMAT_TYPEMASK;
  return BytesPerSample(format) > 0 && container != SF_FORMAT_FLAC && container != SF_FORMAT_OGG &&
         container != SF_FORMAT_MPEG;
}
} // namespace

namespace
{
constexpr int kWavePcm = 1, kWaveFloat = 3, kWaveAlaw = 6, kWaveUlaw = 7;

// libsndfile's encoding of integer samples of `bytes` bytes (`eightBit` for one byte, signed
// or not as the container says); 0 for another size.
int IntegerEncoding(int bytes, int eightBit)
{
  return bytes == 1   ? eightBit
         : bytes == 2 ? SF_FORMAT_PCM_16
         : bytes == 3 ? SF_FORMAT_PCM_24
         : bytes == 4 ? SF_FORMAT_PCM_32
                      : 0;
}

// The same for float samples; 0 for a size other than 4 or 8 bytes.
int FloatEncoding(int bytes)
{
  return bytes == 4 ? SF_FORMAT_FLOAT : bytes == 8 ? SF_FORMAT_DOUBLE : 0;
}

// Channels and a rate libsndfile can be given: it refuses the rest in words of its own.
bool UsableFormat(const WavHeader& data)
{
  return data.mChannels > 0 && data.mSampleRate != 0 && data.mSampleRate <= INT_MAX;
}

// The libsndfile encoding of a WAV or RF64 file's data that libsndfile reads the same as raw
// audio, in order; 0 for every other (compressed, or a frame size that is not the samples').
int InOrderEncoding(const WavHeader& header)
{
  const int bytes = (header.mBitsPerSample + 7) / 8;
  if (header.mChannels <= 0 || header.mBlockAlign != bytes * header.mChannels) return 0;
  switch (header.mFormatTag)
  {
  case kWavePcm:
    return IntegerEncoding(bytes, SF_FORMAT_PCM_U8);
  case kWaveFloat:
    return FloatEncoding(bytes);
  case kWaveAlaw:
    return bytes == 1 ? SF_FORMAT_ALAW : 0;
  case kWaveUlaw:
    return bytes == 1 ? SF_FORMAT_ULAW : 0;
  default:
    return 0;
  }
}

// The same for an AU header's encoding, with its byte order; 0 for every other.
int InOrderEncoding(const AuHeader& header)
{
  const int formats[] = {0,
                         SF_FORMAT_ULAW,
                         SF_FORMAT_PCM_S8,
                         SF_FORMAT_PCM_16,
                         SF_FORMAT_PCM_24,
                         SF_FORMAT_PCM_32,
                         SF_FORMAT_FLOAT,
                         SF_FORMAT_DOUBLE};
  const int format = header.mEncoding == 27 ? SF_FORMAT_ALAW
                     : header.mEncoding < 8 ? formats[header.mEncoding]
                                            : 0;
  if (format == 0 || !UsableFormat(header.mData)) return 0;
  return format | (header.mBigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE);
}

// The same for an AIFF or AIFF-C header's sample format and compression type; 0 for every
// other (and for sound data that does not start at once, or has no bytes).
int InOrderEncoding(const AiffHeader& header)
{
  const WavHeader& data = header.mData;
  const int bytes = (data.mBitsPerSample + 7) / 8;
  if (!UsableFormat(data) || data.mDataBytes == 0) return 0;
  const auto is = [&header](const char* type)
  { return std::memcmp(header.mCompression, type, 4) == 0; };
  const int pcm = IntegerEncoding(bytes, SF_FORMAT_PCM_S8);
  if ((is("NONE") || is("twos")) && pcm != 0) return pcm | SF_ENDIAN_BIG;
  if (is("sowt") && pcm != 0) return pcm | SF_ENDIAN_LITTLE;
  if ((is("fl32") || is("FL32")) && bytes == 4) return SF_FORMAT_FLOAT | SF_ENDIAN_BIG;
  if ((is("fl64") || is("FL64")) && bytes == 8) return SF_FORMAT_DOUBLE | SF_ENDIAN_BIG;
  return 0;
}

// The same for a CAF header's linear PCM or float; 0 for every other.
int InOrderEncoding(const CafHeader& header)
{
  const WavHeader& data = header.mData;
  const int bytes = (data.mBitsPerSample + 7) / 8;
  if (!UsableFormat(data) || data.mBlockAlign != bytes * data.mChannels) return 0;
  const int format =
      header.mFloat ? FloatEncoding(bytes) : IntegerEncoding(bytes, SF_FORMAT_PCM_S8);
  if (format == 0) return 0;
  return format | (header.mLittleEndian ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
}

// libsndfile looks for a Mac resource fork beside an input it does not know at once (an MP3
// without an ID3 tag), and for one opened through virtual I/O that is "._" in the current
// folder: a file there breaks the MP3, a FIFO there blocks. The open is made from /proc, where
// no such name can be, and the current folder is then restored.
SNDFILE* OpenWithoutResourceFork(SF_VIRTUAL_IO* io, SF_INFO* info, void* user)
{
  const int saved = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool moved = saved >= 0 && chdir("/proc") == 0;
  SNDFILE* file = sf_open_virtual(io, SFM_READ, info, user);
  if (moved && fchdir(saved) != 0)
  {
    const std::string reason = SystemError();
    if (file) sf_close(file);
    close(saved);
    throw HostError("cannot return to the current folder: " + reason);
  }
  if (saved >= 0) close(saved);
  return file;
}

bool StartsWithId3(InputStream& input)
{
  uint8_t start[3];
  return input.ReadAt(0, start, sizeof(start)) == sizeof(start) &&
         std::memcmp(start, "ID3", 3) == 0;
}

// Audio without a header that libsndfile knows by its file's name alone.
bool IsHeaderlessName(const std::string& path)
{
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"gsm", "vox", "vox6", "vox8", "au", "snd"})
    if (extension == known) return true;
  return false;
}
} // namespace

AudioReader::AudioReader(const std::string& path)
    : AudioReader(path, std::make_unique<InputStream>(path))
{
}

AudioReader::AudioReader(const std::string& name, int descriptor)
    : AudioReader(name, std::make_unique<InputStream>(name, descriptor))
{
}

AudioReader::AudioReader(const std::string& name, std::unique_ptr<InputStream> input)
    : mPath(name), mInput(std::move(input)), mSource(std::make_unique<SoundSource>())
{
  try
  {
    // An ID3 tag may pass the kept bytes: a stream of FLAC or MP3 is copied anyway.
    if (!mInput->IsSeekable() && StartsWithId3(*mInput)) mInput->Spool();
    const InputContainer container = SniffContainer(*mInput);
    std::optional<WavHeader> header = ReadFmtHeader(container);
    CheckWavHeader(header);
    if (!OpenOwnHeader(container, header))
    {
      // libsndfile reads these from a file alone, where its results are those of the same
      // bytes named: a stream is copied whole first.
      if (!mInput->IsSeekable())
      {
        mInput->Spool();
        if (header) header = ReadFmtHeader(container);
      }
      Open(container, header);
    }
  }
  catch (...)
  {
    if (mFile) sf_close(mFile); // no destructor runs for a constructor that throws
    throw;
  }
  mInput->ForgetEnd(); // from here a read that meets the end is the decoder's
}

// The header of a WAV, RF64 or W64, whose fmt chunk the host reads itself; nothing for every
// other container.
std::optional<WavHeader> AudioReader::ReadFmtHeader(InputContainer container)
{
  if (container == InputContainer::kWav || container == InputContainer::kRF64)
    return ReadWavHeader(*mInput);
  if (container == InputContainer::kW64) return ReadW64Header(*mInput);
  return std::nullopt;
}

// Opens the audio in order (see OpenInOrder) where the host reads the container's header itself
// and libsndfile reads its encoding as raw audio; false where libsndfile must read the file.
bool AudioReader::OpenOwnHeader(InputContainer container, const std::optional<WavHeader>& header)
{
  if (header)
  {
    const int encoding = InOrderEncoding(*header);
    if (encoding == 0) return false;
    OpenInOrder(*header, encoding | (encoding == SF_FORMAT_PCM_U8 ? 0 : SF_ENDIAN_LITTLE));
    return true;
  }
  if (container == InputContainer::kAu)
  {
    const std::optional<AuHeader> au = ReadAuHeader(*mInput);
    if (!au || InOrderEncoding(*au) == 0) return false;
    OpenInOrder(au->mData, InOrderEncoding(*au));
    return true;
  }
  if (container == InputContainer::kCaf)
  {
    const std::optional<CafHeader> caf = ReadCafHeader(*mInput);
    if (!caf || InOrderEncoding(*caf) == 0) return false;
    OpenInOrder(caf->mData, InOrderEncoding(*caf));
    return true;
  }
  if (container == InputContainer::kAiff)
  {
    const std::optional<AiffHeader> aiff = ReadAiffHeader(*mInput);
    if (!aiff || InOrderEncoding(*aiff) == 0) return false;
    OpenInOrder(aiff->mData, InOrderEncoding(*aiff));
    // COMM's frames are the length claimed; SSND's bytes are what libsndfile reads.
    const AiffLength& length = aiff->mLength;
    mClaimedFrames = length.mPlaceholder ? std::nullopt : std::optional<int64_t>(length.mFrames);
    if (!mInput->IsSeekable()) mKnownFrames = mClaimedFrames;
    return true;
  }
  return false;
}

void AudioReader::CheckWavHeader(const std::optional<WavHeader>& header) const
{
  // libsndfile refuses a header without a rate or channels in words of its own.
  if (header && (header->mSampleRate == 0 || header->mSampleRate > INT_MAX))
    throw HostError("cannot read " + mPath + ": its sample rate (" +
                    std::to_string(header->mSampleRate) + " Hz) is not usable");
  if (header && header->mChannels == 0)
    throw HostError("cannot read " + mPath + ": it has no channels");
}

// The audio data of a WAV, RF64, AU or AIFF header the host read itself, as raw audio from its
// first byte: libsndfile never sees the header, so that a file and a stream of the same bytes are
// read alike, and never seeks.
void AudioReader::OpenInOrder(const WavHeader& header, int encoding)
{
  SF_INFO info{};
  info.samplerate = int(header.mSampleRate);
  info.channels = header.mChannels;
  info.format = SF_FORMAT_RAW | encoding;
  mSource->mInput = mInput.get();
  mSource->mStart = header.mDataOffset;
  {
    SignalEndsProcess guard;
    mFile = sf_open_virtual(&kSourceIO, SFM_READ, &info, mSource.get());
  }
  ThrowSourceError(*mSource);
  if (!mFile) throw HostError("cannot read " + mPath + ": " + sf_strerror(nullptr));
  mFormat = info.format;
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mInOrder = true;

  // What a file holds from the audio data's start on, in whole frames.
  std::optional<int64_t> held;
  if (const std::optional<uint64_t> size = mInput->Size())
    held = int64_t((*size > header.mDataOffset ? *size - header.mDataOffset : 0) /
                   uint64_t(header.mBlockAlign));
  if (header.mDataSizeKnown)
  {
    mClaimedFrames = header.ClaimedFrames();
    mInOrderLimit = *mClaimedFrames;
    mFrames = held ? std::min(*held, *mClaimedFrames) : *mClaimedFrames;
  }
  else
    mFrames = held ? *held : kUnknownFrames;
  mDecoderFrames = mFrames;
  mKnownFrames = held ? std::optional<int64_t>(mFrames) : mClaimedFrames;
}

// libsndfile stops a FLAC at its STREAMINFO total, and drops without a word what the file
// holds past it: the total is shown to it as 0 (not known), so that it decodes the frames to
// the end, and the host compares them with the total itself.
void AudioReader::HideFlacTotal()
{
  if (const std::optional<uint64_t> at = FlacTotalOffset(*mInput))
  {
    mSource->mMaskedAt = *at;
    mSource->mMasks[0] = 0xF0; // the total's top 4 bits share a byte with the sample size
    for (size_t i = 1; i < sizeof(mSource->mMasks); ++i)
      mSource->mMasks[i] = 0;
  }
}

// libsndfile's open of the input, its failures said in the host's words; fills `info`.
void AudioReader::OpenDecoder(InputContainer container, SF_INFO& info)
{
  const std::string& path = mPath;
  mSource->mInput = mInput.get();
  if (container == InputContainer::kFlac) HideFlacTotal();
  if (container != InputContainer::kUnknown)
  {
    SignalEndsProcess guard;
    mFile = OpenWithoutResourceFork(&kSourceIO, &info, mSource.get());
  }
  else if (mInput->NamesRegularFile() && IsHeaderlessName(path))
  {
    // Audio without a header that libsndfile knows by its file's name (.gsm, .vox): only the
    // path tells it. A regular file may be opened a second time.
    SignalEndsProcess guard;
    mFile = sf_open(path.c_str(), SFM_READ, &info);
    mByName = true;
    if (mFile && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
    {
      sf_close(mFile);
      mFile = nullptr;
      throw HostError("cannot read " + path + ": not an audio file in a supported format");
    }
  }
  else
    throw HostError("cannot read " + path + ": not an audio file in a supported format");
  ThrowSourceError(*mSource);
  if (!mFile)
  {
    const int code = sf_error(nullptr);
    // libsndfile gives the resource fork's error where it found no MPEG frames.
    if (container == InputContainer::kMp3)
      throw HostError("cannot read " + path + ": no MP3 audio could be decoded from it");
    if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
        code == SF_ERR_UNSUPPORTED_ENCODING)
      throw HostError("cannot read " + path + ": not an audio file in a supported format");
    throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  ThrowSourceError(*mSource);
}

void AudioReader::Open(InputContainer container, const std::optional<WavHeader>& header)
{
  SF_INFO info{};
  OpenDecoder(container, info);
  mFormat = info.format;
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  mDecoderFrames = info.frames;
  if (mSampleRate <= 0 || mChannels <= 0 || mFrames < 0)
    throw HostError("cannot read " + mPath + ": " +
                    (mSampleRate <= 0
                         ? "its sample rate (" + std::to_string(mSampleRate) + " Hz) is not usable"
                         : std::string("no channels or length")));
  TakeStatedLength(header);
}

// What the container states, where it states a length and it is no placeholder; libsndfile
// tells what a file holds, or a guess.
void AudioReader::TakeStatedLength(const std::optional<WavHeader>& header)
{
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
    // libsndfile was shown no total (see HideFlacTotal): it decodes what the file holds.
    mClaimedFrames = ReadFlacLength(*mInput);
    mFrames = mClaimedFrames ? *mClaimedFrames : SF_COUNT_MAX;
    mFlac = true;
    break;
  case SF_FORMAT_MPEG:
    mClaimedFrames = ReadMp3Length(*mInput);
    break;
  default:
    // Other containers of raw audio (W64, CAF, AU) are read from a file, whose size
    // libsndfile takes where the header leaves it open.
    if (uncompressed && mFrames != SF_COUNT_MAX) mClaimedFrames = mFrames;
    break;
  }
  if (mLengthOpen || mFrames == SF_COUNT_MAX) mFrames = kUnknownFrames;
  if (uncompressed && !mLengthOpen)
    mKnownFrames = mFrames; // libsndfile counts what the file holds
  else
    mKnownFrames = mClaimedFrames;
}

AudioReader::~AudioReader()
{
  if (mPastLength) sf_close(mPastLength);
  if (mFile) sf_close(mFile);
}

void AudioReader::Seek(int64_t frame)
{
  SignalEndsProcess guard;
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
  SignalEndsProcess guard; // a decoder may spin or wait where the host cannot look
  if (mPastLength)
  {
    const sf_count_t read = sf_readf_float(mPastLength, interleaved, frames);
    ThrowSourceError(*mPastLengthSource);
    if (read < 0 || (read < frames && sf_error(mPastLength) != SF_ERR_NO_ERROR))
      throw HostError("cannot read " + mPath + ": " + sf_strerror(mPastLength));
    mEnded = read == 0;
    return int(read);
  }
  // Up to a placeholder's length libsndfile reads the data itself; a larger read would take
  // bytes past it that the rest then misses.
  const int64_t wanted = mLengthOpen ? std::min<int64_t>(frames, mDecoderFrames - mRead)
                         : mInOrder  ? std::min<int64_t>(frames, mInOrderLimit - mRead)
                                     : frames;
  sf_count_t read = wanted > 0 ? sf_readf_float(mFile, interleaved, wanted) : 0;
  ThrowSourceError(*mSource);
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
    StartPastLength();
    return Decode(interleaved, frames);
  }
  // A decoder that stops before the input's end and short of the length stated (a damaged
  // MP3) has lost the rest without saying so.
  if (!mInOrder && !mByName && !mInput->ReachedEnd() && !IsUncompressed(mFormat) &&
      (!mClaimedFrames || mRead < *mClaimedFrames))
    throw HostError(
        "cannot read " + mPath + ": the decoder stopped at frame " + std::to_string(mRead) +
        (sf_error(mFile) != SF_ERR_NO_ERROR ? " (" + std::string(sf_strerror(mFile)) + ")"
                                            : std::string(", before the input's end")));
  mEnded = true;
  mHoldsMore = mFlac && mClaimedFrames && mRead > *mClaimedFrames;
  return 0;
}

// The rest of the input from where libsndfile stopped reading, a whole frame after the data's
// start, as raw audio of the same encoding, byte order and channels: converted by libsndfile
// as the frames before.
void AudioReader::StartPastLength()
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
  mPastLengthSource = std::make_unique<SoundSource>();
  mPastLengthSource->mInput = mInput.get();
  mPastLengthSource->mStart = mSource->mStart + mSource->mPosition;
  // Under Decode's guard.
  mPastLength = sf_open_virtual(&kSourceIO, SFM_READ, &info, mPastLengthSource.get());
  ThrowSourceError(*mPastLengthSource);
  if (!mPastLength)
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
