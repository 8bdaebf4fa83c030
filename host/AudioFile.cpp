#include "AudioFile.h"

#include <fcntl.h>
#include <poll.h>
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
#include <utility>

#include "HostErrors.h"
#include "Interrupt.h"
#include "WavHeader.h"

namespace vunohost
{

namespace
{
std::string SystemError()
{
  return std::strerror(errno);
}

// The process's file-creation mask, for giving a temporary file the mode a new file gets.
mode_t CurrentUmask()
{
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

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

AudioReader::AudioReader(const std::string& path) : mPath(path)
{
  struct stat status;
  if (stat(path.c_str(), &status) != 0)
    throw HostError("cannot read " + path + ": " + SystemError());
  if (S_ISDIR(status.st_mode)) throw HostError("cannot read " + path + ": it is a directory");
  const std::optional<WavHeader> header = ReadWavHeader(path);
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile)
  {
    const int code = sf_error(nullptr);
    if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
        code == SF_ERR_UNSUPPORTED_ENCODING)
      throw HostError("cannot read " + path + ": not an audio file in a supported format");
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
    if (header->CutShort()) mClaimedFrames = std::max(mFrames, header->ClaimedFrames());
  }
  else if (const std::optional<int64_t> aiffFrames = ReadAiffClaimedFrames(path))
    mClaimedFrames = std::max(mFrames, *aiffFrames);
  else if (!info.seekable && IsPlaceholderLength(mFrames, BytesPerSample(info.format) * mChannels))
    mClaimedFrames.reset();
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
  if (mUndecodable) return 0;
  mInterleaved.resize(size_t(frames) * size_t(mChannels));
  sf_count_t read = sf_readf_float(mFile, mInterleaved.data(), frames);
  if (read < 0 || (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR))
  {
    // The system's errors fail the read; a decoder's mean the data ends here (a file cut
    // short ends in the middle of a frame of FLAC or MP3).
    if (sf_error(mFile) == SF_ERR_SYSTEM || sf_error(mFile) == SF_ERR_NO_ERROR)
      throw HostError("cannot read " + mPath + ": " + sf_strerror(mFile));
    mUndecodable = true;
    read = std::max<sf_count_t>(read, 0);
  }
  for (sf_count_t i = 0; i < read; ++i)
    for (int c = 0; c < mChannels; ++c)
      channels[c][i] = mInterleaved[size_t(i) * size_t(mChannels) + size_t(c)];
  return int(read);
}

// ---- pending file

namespace
{
constexpr int kMaxLinkHops = 40; // as the kernel's own limit for a path
constexpr int kWaitMilliseconds =
    50; // between looks at the interrupt flag while a pipe is full or unread

// The path a chain of symbolic links ends at, as the kernel would follow it for a write (a
// relative target is read from the link's folder, so that `..` in it is the kernel's); the
// last one may name nothing yet. Nothing for a chain longer than the kernel follows.
std::optional<std::string> FollowLinks(const std::string& path)
{
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop)
  {
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return current; // not a link, or nothing there: the chain ends here
    std::string next(target.data(), size_t(length));
    const size_t slash = current.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return std::nullopt;
}

// A path's folder ("." for none; "/" for the root's files) and its last name.
std::pair<std::string, std::string> SplitPath(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Throws HostError when this user may not open the existing file for writing, as a shell's
// redirection would refuse it.
void CheckWritable(const std::string& path, const std::string& destination)
{
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    throw HostError("cannot write " + destination + ": " + SystemError());
}

// Writes all of the bytes into a descriptor that may be non-blocking (a pipe whose reader is
// slow), looking at the interrupt flag while it waits; `done` counts the bytes taken. Throws
// HostError.
void WriteAll(int descriptor, const uint8_t* bytes, size_t size, const std::string& path,
              uint64_t& done)
{
  size_t written = 0;
  while (written < size)
  {
    const ssize_t count = write(descriptor, bytes + written, size - written);
    if (count > 0)
    {
      written += size_t(count);
      done += uint64_t(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      if (InterruptRequested()) throw HostError(InterruptText() + " while writing " + path);
      pollfd ready{descriptor, POLLOUT, 0};
      poll(&ready, 1, kWaitMilliseconds);
      continue;
    }
    throw HostError("cannot write " + path + ": " +
                    (count < 0 ? SystemError() : "nothing was taken"));
  }
}

// A device or FIFO opened for writing. A FIFO without a reader is waited for (as a shell's
// redirection does), looking at the interrupt flag meanwhile. Throws HostError.
int OpenForWritingInto(const std::string& path, bool fifo)
{
  for (;;)
  {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor >= 0) return descriptor;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo) throw HostError("cannot write " + path + ": " + SystemError());
    if (InterruptRequested()) throw HostError(InterruptText());
    poll(nullptr, 0, kWaitMilliseconds);
  }
}

// A temporary file next to its destination is named "." + the destination's name + this suffix.
constexpr char kTemporarySuffix[] = ".vuno-XXXXXX";
constexpr long kTemporaryAffixBytes = 1 + long(sizeof(kTemporarySuffix) - 1);

// The longest file name the folder takes.
long MaxNameLength(const std::string& folder)
{
  const long length = pathconf(folder.c_str(), _PC_NAME_MAX);
  return length > 0 ? length : NAME_MAX;
}

// The name cut to at most `length` bytes, never inside a UTF-8 character.
std::string NameWithin(const std::string& name, long length)
{
  if (length < 1) length = 1;
  if (name.size() <= size_t(length)) return name;
  size_t end = size_t(length);
  while (end > 1 && (uint8_t(name[end]) & 0xC0) == 0x80)
    --end;
  return name.substr(0, end);
}

// The system's folder for temporary files (TMPDIR, else /tmp), without a slash at its end
// (but "/"), and how a message names it.
std::pair<std::string, std::string> TemporaryFolder()
{
  const char* variable = std::getenv("TMPDIR");
  if (!variable || !*variable) return {"/tmp", "/tmp"};
  std::string folder = variable;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return {folder, "TMPDIR (" + std::string(variable) + ")"};
}
} // namespace

PendingFile::PendingFile(const std::string& destination)
    : mDestination(destination), mTarget(destination)
{
  struct stat status;
  if (stat(destination.c_str(), &status) == 0)
  {
    if (S_ISDIR(status.st_mode))
      throw HostError("cannot write " + destination + ": it is a directory");
    mWritesInto = !S_ISREG(status.st_mode);
    mIntoFifo = S_ISFIFO(status.st_mode);
    CheckWritable(destination, destination);
  }
  std::string pattern, place;
  if (mWritesInto)
  {
    const auto [folder, name] = TemporaryFolder();
    pattern = (folder == "/" ? "" : folder) + "/vuno-host-XXXXXX";
    place = "a temporary file in " + name;
  }
  else
  {
    // A regular file, or none yet: replaced where its links end, so that they stay links.
    const std::optional<std::string> target = FollowLinks(destination);
    if (!target)
      throw HostError("cannot write " + destination + ": too many levels of symbolic links");
    mTarget = *target;
    const auto [folder, name] = SplitPath(mTarget);
    if (name.empty()) throw HostError("cannot write " + destination + ": no file name");
    pattern = (folder == "/" ? "" : folder) + "/." +
              NameWithin(name, MaxNameLength(folder) - kTemporaryAffixBytes) + kTemporarySuffix;
    place = "a file in the folder " + folder;
  }
  mDescriptor = mkstemp(pattern.data());
  if (mDescriptor < 0)
    throw HostError("cannot write " + destination + ": cannot create " + place + " (" +
                    SystemError() + ")");
  mTemporaryPath = pattern;
}

PendingFile::~PendingFile()
{
  if (mDescriptor >= 0) close(mDescriptor);
  if (!mRenamed) unlink(mTemporaryPath.c_str());
}

int PendingFile::WritingDescriptor()
{
  const int descriptor = dup(mDescriptor);
  if (descriptor < 0) throw HostError("cannot write " + mDestination + ": " + SystemError());
  return descriptor;
}

void PendingFile::Commit()
{
  CommitAll({this});
}

void PendingFile::CommitAll(const std::vector<PendingFile*>& files)
{
  try
  {
    // Everything that can fail without writing, for every file; then what cannot be taken back
    // (a device or FIFO fed); the renames last, when nothing else is left to fail.
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      if (!file->mWritesInto) file->PrepareReplacement();
    for (PendingFile* file : files)
      if (file->mWritesInto) file->CopyIntoDestination();
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      if (!file->mWritesInto) file->Replace();
  }
  catch (const HostError& error)
  {
    std::string written;
    for (const PendingFile* file : files)
    {
      const std::string text = file->WrittenText();
      if (!text.empty()) written += (written.empty() ? "" : ", ") + text;
    }
    throw HostError(std::string(error.what()) +
                    (written.empty() ? "; nothing was written" : "; what was written: " + written));
  }
}

std::string PendingFile::WrittenText() const
{
  if (mRenamed || mCopied) return mDestination + " in full";
  if (mCopiedBytes == 0) return "";
  return std::to_string(mCopiedBytes) + " of " + std::to_string(mBytes) + " bytes into " +
         mDestination;
}

void PendingFile::PrepareReplacement()
{
  // The temporary file was made for this user alone; now it takes the mode of the file it
  // replaces (and its owner and group where the process may set them), or a new file's.
  struct stat existing, temporary;
  if (fstat(mDescriptor, &temporary) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mode_t mode = 0666 & ~CurrentUmask();
  if (stat(mTarget.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
  {
    CheckWritable(mTarget, mDestination);
    mode = existing.st_mode & 07777;
    if (existing.st_uid != temporary.st_uid || existing.st_gid != temporary.st_gid)
    {
      // Set-user and set-group bits stay only with the owner and group they were given for.
      if (fchown(mDescriptor, existing.st_uid, existing.st_gid) != 0)
      {
        if (existing.st_uid != temporary.st_uid) mode &= ~mode_t(S_ISUID);
        if (fchown(mDescriptor, uid_t(-1), existing.st_gid) != 0) mode &= ~mode_t(S_ISGID);
      }
    }
  }
  if (fchmod(mDescriptor, mode) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
}

void PendingFile::Replace()
{
  if (rename(mTemporaryPath.c_str(), mTarget.c_str()) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mRenamed = true;
}

void PendingFile::CopyIntoDestination()
{
  struct stat status;
  if (fstat(mDescriptor, &status) != 0)
    throw HostError("cannot read back " + mTemporaryPath + ": " + SystemError());
  mBytes = uint64_t(status.st_size);
  const int destination = OpenForWritingInto(mDestination, mIntoFifo);
  try
  {
    std::vector<uint8_t> buffer(1u << 16);
    for (uint64_t offset = 0;;)
    {
      const ssize_t got = pread(mDescriptor, buffer.data(), buffer.size(), off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw HostError("cannot read back " + mTemporaryPath + ": " + SystemError());
      if (got == 0) break;
      WriteAll(destination, buffer.data(), size_t(got), mDestination, mCopiedBytes);
      offset += uint64_t(got);
    }
  }
  catch (...)
  {
    close(destination);
    throw;
  }
  if (close(destination) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mCopied = true;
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

AudioWriter::AudioWriter(PendingFile& file, int sampleRate, int channels, int64_t expectedFrames)
    : mPath(file.Destination()), mChannels(channels)
{
  const WavContainer container = ContainerFor(expectedFrames, channels);
  mMaxFrames = container == WavContainer::kWav ? WavMaxFrames(channels) : INT64_MAX;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format =
      (container == WavContainer::kWav ? SF_FORMAT_WAV : SF_FORMAT_RF64) | SF_FORMAT_FLOAT;
  const int descriptor = file.WritingDescriptor();
  mFile = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!mFile)
  {
    close(descriptor);
    throw HostError("cannot write " + mPath + ": " + sf_strerror(nullptr));
  }
}

AudioWriter::~AudioWriter()
{
  if (mFile) sf_close(mFile);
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
  if (sf_writef_float(mFile, mInterleaved.data(), frames) != frames)
    throw HostError("cannot write " + mPath + ": " + sf_strerror(mFile));
}

void AudioWriter::Close()
{
  SNDFILE* file = mFile;
  mFile = nullptr;
  sf_write_sync(file);
  const int error = sf_error(file);
  if (sf_close(file) != 0 || error != SF_ERR_NO_ERROR)
    throw HostError("cannot write " + mPath + ": " + sf_error_number(error));
}

// ---- whole files

void WriteBytes(PendingFile& file, const std::vector<uint8_t>& bytes)
{
  const int descriptor = file.WritingDescriptor();
  try
  {
    uint64_t done = 0;
    WriteAll(descriptor, bytes.data(), bytes.size(), file.Destination(), done);
  }
  catch (...)
  {
    close(descriptor);
    throw;
  }
  if (close(descriptor) != 0)
    throw HostError("cannot write " + file.Destination() + ": " + SystemError());
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes)
{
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

bool SameFile(const std::string& first, const std::string& second)
{
  // What exists is found as the kernel finds it (the links of /proc too).
  struct stat a, b;
  const bool firstExists = stat(first.c_str(), &a) == 0;
  const bool secondExists = stat(second.c_str(), &b) == 0;
  if (firstExists || secondExists)
    return firstExists && secondExists && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // Neither is there yet: where their links end, the same name in the same folder is the same
  // file.
  const std::optional<std::string> firstTarget = FollowLinks(first);
  const std::optional<std::string> secondTarget = FollowLinks(second);
  if (!firstTarget || !secondTarget) return false; // a loop of links: no write reaches a file
  const auto [firstFolder, firstName] = SplitPath(*firstTarget);
  const auto [secondFolder, secondName] = SplitPath(*secondTarget);
  if (firstName != secondName || firstName.empty()) return false;
  return stat(firstFolder.c_str(), &a) == 0 && stat(secondFolder.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CheckOutputIsNotAnother(const NamedFile& output, const std::vector<NamedFile>& others)
{
  if (output.mPath.empty()) return;
  for (const NamedFile& other : others)
    if (!other.mPath.empty() && SameFile(output.mPath, other.mPath))
      throw UsageError(output.mName + " " + output.mPath + " is the same file as " + other.mName +
                       "; choose another name");
}

AudioData ReadAudioFile(const std::string& path)
{
  AudioReader reader(path);
  AudioData audio;
  audio.mSampleRate = reader.SampleRate();
  audio.mChannels.assign(size_t(reader.Channels()), std::vector<float>(size_t(reader.Frames())));
  std::vector<float*> pointers;
  for (auto& channel : audio.mChannels)
    pointers.push_back(channel.data());
  const int64_t got = reader.Frames() > 0 ? reader.Read(pointers.data(), int(reader.Frames())) : 0;
  if (got != reader.Frames())
    throw HostError("cannot read " + path + ": shorter than its header says");
  return audio;
}

void WriteAudioFile(const std::string& path, const AudioData& audio)
{
  PendingFile file(path);
  AudioWriter writer(file, audio.mSampleRate, int(audio.mChannels.size()), audio.Frames());
  std::vector<const float*> pointers;
  for (const auto& channel : audio.mChannels)
    pointers.push_back(channel.data());
  if (audio.Frames() > 0) writer.Write(pointers.data(), int(audio.Frames()));
  writer.Close();
  file.Commit();
}

} // namespace vunohost
