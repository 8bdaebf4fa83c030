#include "InputStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "GivenDescriptors.h"
#include "HostErrors.h"
#include "Interrupt.h"
#include "OutputPath.h"
#include "SystemError.h"
#include "TemporaryFolder.h"

namespace vunohost
{

namespace
{
// write() in a loop until every byte is taken: the copy is a file of the host's own, which
// blocks no longer than the disk does.
void WriteAllBlocking(int descriptor, const uint8_t* bytes, size_t size)
{
  while (size > 0)
  {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw HostError(written < 0 ? SystemError() : "nothing written");
    bytes += written;
    size -= size_t(written);
  }
}
} // namespace

InputStream::InputStream(const std::string& path) : mPath(path)
{
  // A descriptor the host was given is read through itself, as a shell's redirection means
  // (a socket cannot be opened by its name); whatever the host itself opened under another
  // number is no input.
  const std::optional<OutputPath> target = FollowLinks(path);
  if (target && target->mDescriptor >= 0)
  {
    if (!DescriptorGiven(target->mDescriptor))
      throw HostError("cannot read " + path + ": vuno-host was given no descriptor " +
                      std::to_string(target->mDescriptor));
    mDescriptor = fcntl(target->mDescriptor, F_DUPFD_CLOEXEC, 0);
    mBlocking = true; // its flags are shared with whoever gave it: left as they are
  }
  else // without O_NONBLOCK, opening a FIFO would wait for its writer where no signal is seen
    mDescriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (mDescriptor < 0) throw HostError("cannot read " + path + ": " + SystemError());
  TakeOpened();
}

InputStream::InputStream(const std::string& name, int descriptor) : mPath(name)
{
  mDescriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (mDescriptor < 0) throw HostError("cannot read " + name + ": " + SystemError());
  TakeOpened();
}

void InputStream::TakeOpened()
{
  struct stat status;
  if (fstat(mDescriptor, &status) != 0)
  {
    const std::string reason = SystemError();
    close(mDescriptor);
    throw HostError("cannot read " + mPath + ": " + reason);
  }
  if (S_ISDIR(status.st_mode))
  {
    close(mDescriptor);
    throw HostError("cannot read " + mPath + ": it is a directory");
  }
  mRegularFile = S_ISREG(status.st_mode);
  if (mRegularFile)
    mFileBytes = uint64_t(status.st_size);
  else
    mFifo = S_ISFIFO(status.st_mode);
}

InputStream::~InputStream()
{
  close(mDescriptor);
}

size_t InputStream::ReadAt(uint64_t offset, uint8_t* bytes, size_t size)
{
  if (mFileBytes)
  {
    size_t done = 0;
    while (done < size)
    {
      const ssize_t got = pread(mDescriptor, bytes + done, size - done, off_t(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw HostError("cannot read " + mPath + ": " + SystemError());
      if (got == 0) break;
      done += size_t(got);
    }
    if (offset + done >= *mFileBytes) mReachedEnd = true;
    return done;
  }

  size_t done = 0;
  if (offset < kKeptBytes)
  {
    const uint64_t end = std::min<uint64_t>(offset + size, kKeptBytes);
    const size_t kept = Keep(end);
    if (offset < kept)
    {
      done = size_t(std::min<uint64_t>(kept, end) - offset);
      std::memcpy(bytes, mKept.data() + offset, done);
    }
  }
  // Past the kept bytes only the next ones can be had. A reader takes a short read for the
  // end, so the bytes asked for are waited for.
  if (offset + done == mTaken && mTaken >= kKeptBytes)
    for (size_t got = 1; done < size && got > 0; done += got)
      got = ReadStream(bytes + done, size - done);
  return done;
}

size_t InputStream::ReadForwardAt(uint64_t offset, uint8_t* bytes, size_t size)
{
  if (!mFileBytes && offset > mTaken && offset >= kKeptBytes)
  {
    Keep(kKeptBytes);
    std::vector<uint8_t> passed(std::min<uint64_t>(offset - mTaken, 1u << 16));
    while (mTaken < offset && !mStreamEnded)
    {
      mSkipped = true;
      ReadStream(passed.data(), size_t(std::min<uint64_t>(offset - mTaken, passed.size())));
    }
  }
  return ReadAt(offset, bytes, size);
}

size_t InputStream::Keep(uint64_t end)
{
  while (mKept.size() < end && !mStreamEnded)
  {
    const size_t had = mKept.size();
    mKept.resize(size_t(end));
    mKept.resize(had + ReadStream(mKept.data() + had, size_t(end) - had));
  }
  return mKept.size();
}

size_t InputStream::ReadStream(uint8_t* bytes, size_t size)
{
  if (mStreamEnded || size == 0) return 0;
  for (;;)
  {
    CheckInterrupt();
    if (mBlocking)
    {
      pollfd ready = {mDescriptor, POLLIN, 0};
      const int count = poll(&ready, 1, kInterruptPollMilliseconds);
      if (count < 0 && errno != EINTR)
        throw HostError("cannot read " + mPath + ": " + SystemError());
      if (count <= 0) continue;
    }
    const ssize_t got = read(mDescriptor, bytes, size);
    if (got > 0)
    {
      mTaken += uint64_t(got);
      return size_t(got);
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) throw HostError("cannot read " + mPath + ": " + SystemError());
    if (got == 0 && !mFifo) break;
    // Nothing yet: wait for bytes or, where nothing came, for the writer to go. A FIFO whose
    // writer has not come yet reads as empty too, but is not ended before it came and went.
    pollfd wait = {mDescriptor, POLLIN, 0};
    const int ready = poll(&wait, 1, kInterruptPollMilliseconds);
    if (ready < 0 && errno != EINTR) throw HostError("cannot read " + mPath + ": " + SystemError());
    if (ready > 0 && got == 0 && (wait.revents & POLLIN) == 0) break;
  }
  mStreamEnded = true;
  mReachedEnd = true;
  return 0;
}

void InputStream::Spool()
{
  if (mFileBytes) return;
  if (mSkipped) throw HostError("cannot read " + mPath + ": its start was passed, not kept");
  const std::string folder = FindTemporaryFolder().mPath;
  const int copy = UnnamedFileIn(folder);
  if (copy < 0 && (errno == ENOENT || errno == ENOTDIR))
    throw HostError("cannot read " + mPath + ": the folder for a copy of the stream (" + folder +
                    ", TMPDIR) does not exist");
  if (copy < 0)
    throw HostError("cannot read " + mPath + ": no room for a copy of the stream in " + folder +
                    ": " + SystemError());
  try
  {
    std::vector<uint8_t> buffer(1u << 16);
    Keep(kKeptBytes);
    WriteAllBlocking(copy, mKept.data(), mKept.size());
    for (size_t got; (got = ReadStream(buffer.data(), buffer.size())) > 0;)
      WriteAllBlocking(copy, buffer.data(), got);
  }
  catch (const HostError& error)
  {
    close(copy);
    if (InterruptRequested()) throw;
    const std::string reason = error.what();
    throw HostError(reason.rfind("cannot read ", 0) == 0
                        ? reason
                        : "cannot read " + mPath + ": no room for a copy of the stream in " +
                              folder + ": " + reason);
  }
  close(mDescriptor);
  mDescriptor = copy;
  mFileBytes = mTaken;
  mKept.clear();
  mKept.shrink_to_fit();
  mReachedEnd = false;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes)
{
  InputStream input(path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  for (size_t got; (got = input.ReadAt(bytes.size(), buffer, sizeof(buffer))) > 0;)
  {
    if (bytes.size() + got > maxBytes)
      throw HostError("cannot read " + path + ": larger than " + std::to_string(maxBytes) +
                      " bytes");
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

} // namespace vunohost
