#include "DescriptorWrite.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "HostErrors.h"
#include "Interrupt.h"

namespace vunohost
{

namespace
{
// A file or a disk takes any write at once; a pipe, a terminal or a device may wait for its
// reader. After poll says there is room, a pipe takes PIPE_BUF bytes without waiting; a socket
// is sent to without waiting (MSG_DONTWAIT) however much is asked.
constexpr size_t kFileWriteBytes = size_t(1) << 20;
constexpr size_t kSocketWriteBytes = size_t(1) << 16;
constexpr size_t kWaitingWriteBytes = PIPE_BUF;
} // namespace

void WriteAll(int descriptor, const uint8_t* bytes, size_t size, const std::string& name,
              uint64_t& done)
{
  struct stat status = {};
  if (fstat(descriptor, &status) != 0)
    throw HostError("cannot write " + name + ": " + std::strerror(errno));
  const bool socket = S_ISSOCK(status.st_mode);
  const bool waits = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
  const size_t most = !waits ? kFileWriteBytes : socket ? kSocketWriteBytes : kWaitingWriteBytes;
  size_t written = 0;
  while (written < size)
  {
    if (waits)
    {
      if (InterruptRequested()) throw HostError(InterruptText() + " while writing " + name);
      pollfd ready{descriptor, POLLOUT, 0};
      const int events = poll(&ready, 1, kInterruptPollMilliseconds);
      if (events == 0 || (events < 0 && errno == EINTR)) continue;
      // An error or a reader gone (POLLERR, POLLHUP) is for the write to tell.
    }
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

} // namespace vunohost
