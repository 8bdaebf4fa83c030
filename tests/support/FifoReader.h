// Reads a FIFO in the background, as another process would read what a program under test
// writes into it. The FIFO is opened at once, without waiting for a writer, so the reader holds
// that FIFO even where its name is replaced later; its thread then sleeps in poll() until the
// writer writes, closes, or Finish ends the wait, so that a writer that never comes fails the
// test instead of stalling it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

namespace vuno_test
{

class FifoReader
{
public:
  // Reads what the first writer writes until it closes the FIFO; with a `limit`, only that many
  // bytes, after which the reader goes away (closes its end) while the writer may still write.
  explicit FifoReader(const std::string& path, size_t limit = SIZE_MAX)
      : mDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
        mWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mOpened(mDescriptor >= 0 && mWake >= 0),
        mLimit(limit)
  {
    if (mOpened)
      mThread = std::thread([this] { Collect(); });
    else
      mDone = true;
  }
  ~FifoReader() { Finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // False where the FIFO could not be opened (nothing is read then).
  bool Opened() const { return mOpened; }
  // True once the writer has closed the FIFO, or the limit was read.
  bool Done() const { return mDone; }
  size_t Bytes() const { return mCount; }
  // Takes what is still in the FIFO, ends the reading and returns all that was read.
  std::string Finish()
  {
    if (mThread.joinable())
    {
      const uint64_t one = 1;
      if (write(mWake, &one, sizeof(one)) != ssize_t(sizeof(one))) mDone = true;
      mThread.join();
    }
    for (int* descriptor : {&mDescriptor, &mWake})
      if (*descriptor >= 0)
      {
        close(*descriptor);
        *descriptor = -1;
      }
    return mBytes;
  }

private:
  void Collect()
  {
    bool finishing = false;
    while (!mDone)
    {
      // A FIFO that has had no writer yet polls as nothing to read; one whose writer has gone
      // as hung up, and then reads as at its end.
      pollfd ready[2] = {{mDescriptor, POLLIN, 0}, {mWake, POLLIN, 0}};
      if (!finishing && poll(ready, 2, -1) < 0 && errno != EINTR) break;
      finishing = finishing || ready[1].revents != 0;
      if (ready[0].revents != 0 || finishing) ReadAvailable();
      if (finishing) break;
    }
    mDone = true;
  }

  // Reads what the FIFO holds now; marks the end where the writer has gone or the limit is met.
  void ReadAvailable()
  {
    char buffer[1 << 16];
    while (!mDone)
    {
      const ssize_t got =
          read(mDescriptor, buffer, std::min(sizeof(buffer), mLimit - mBytes.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return; // nothing more yet (EAGAIN)
      mBytes.append(buffer, size_t(got));
      mCount = mBytes.size();
      if (got == 0 || mBytes.size() >= mLimit)
      {
        if (mBytes.size() >= mLimit) close(std::exchange(mDescriptor, -1));
        mDone = true;
      }
    }
  }

  int mDescriptor;
  int mWake; // Finish's signal to the thread
  const bool mOpened;
  const size_t mLimit;
  std::string mBytes; // the thread's until it is joined
  std::atomic<size_t> mCount{0};
  std::atomic<bool> mDone{false};
  std::thread mThread;
};

} // namespace vuno_test
