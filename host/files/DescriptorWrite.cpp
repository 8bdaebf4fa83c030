#include "DescriptorWrite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "HostErrors.h"
#include "Interrupt.h"

namespace vunohost
{

namespace
{
// A file or a disk takes any write at once; a pipe, a terminal or a device may wait for its
// reader. After poll says there is room, a pipe or a terminal takes PIPE_BUF bytes without
// waiting, and a device what it can; a socket is sent to without waiting (MSG_DONTWAIT), and a
// pipe spliced into without waiting (SPLICE_F_NONBLOCK), however much is asked.
constexpr size_t kFileWriteBytes = size_t(1) << 20;
constexpr size_t kUnwaitedWriteBytes = size_t(1) << 16;
constexpr size_t kWaitingWriteBytes = PIPE_BUF;

// Waits up to kInterruptPollMilliseconds for room; throws where a signal came first.
void WaitForRoom(int descriptor, const std::string& name)
{
  if (InterruptRequested()) throw HostError(InterruptText() + " while writing " + name);
  pollfd ready{descriptor, POLLOUT, 0};
  poll(&ready, 1, kInterruptPollMilliseconds); // an error or a reader gone is the write's to tell
}
} // namespace

void WriteAllPolling(int descriptor, const uint8_t* bytes, size_t size, const std::string& name,
                     uint64_t& done)
{
  struct stat status = {};
  if (fstat(descriptor, &status) != 0)
    throw HostError("cannot write " + name + ": " + std::strerror(errno));
  const bool socket = S_ISSOCK(status.st_mode);
  const bool waits = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
  const bool device = S_ISCHR(status.st_mode) && !isatty(descriptor);
  const size_t most = !waits             ? kFileWriteBytes
                      : socket || device ? kUnwaitedWriteBytes
                                         : kWaitingWriteBytes;
  size_t written = 0;
  while (written < size)
  {
    if (waits) WaitForRoom(descriptor, name);
    const size_t count = std::min(most, size - written);
    const ssize_t taken = socket ? send(descriptor, bytes + written, count, MSG_DONTWAIT)
                                 : write(descriptor, bytes + written, count);
    if (taken > 0)
    {
      written += size_t(taken);
      done += uint64_t(taken);
      continue;
    }
    if (taken < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    {
      if (!waits && InterruptRequested())
        throw HostError(InterruptText() + " while writing " + name);
      continue;
    }
    throw HostError("cannot write " + name + ": " +
                    (taken < 0 ? std::strerror(errno) : "nothing was taken"));
  }
}

void CopyInto(int file, uint64_t size, int descriptor, const std::string& name, uint64_t& done)
{
  struct stat status = {};
  uint64_t offset = 0;
  if (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode))
    while (offset < size)
    {
      loff_t from = loff_t(offset);
      const ssize_t moved =
          splice(file, &from, descriptor, nullptr,
                 size_t(std::min<uint64_t>(kUnwaitedWriteBytes, size - offset)), SPLICE_F_NONBLOCK);
      if (moved > 0)
      {
        offset += uint64_t(moved);
        done += uint64_t(moved);
        continue;
      }
      if (moved < 0 && (errno == EAGAIN || errno == EINTR))
      {
        WaitForRoom(descriptor, name);
        continue;
      }
      if (moved < 0 && errno == EPIPE)
        throw HostError("cannot write " + name + ": " + std::strerror(errno));
      break; // a pipe that takes no splice: written as any other
    }
  std::vector<uint8_t> buffer(size_t(1) << 16);
  while (offset < size)
  {
    const ssize_t got = pread(file, buffer.data(), buffer.size(), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      throw HostError("cannot write " + name + ": its finished file cannot be read back (" +
                      (got < 0 ? std::strerror(errno) : "it is shorter") + ")");
    WriteAllPolling(descriptor, buffer.data(), size_t(got), name, done);
    offset += uint64_t(got);
  }
}

} // namespace vunohost
