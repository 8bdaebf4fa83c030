#include "Interrupt.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include "HostErrors.h"

namespace vunohost
{

namespace
{
const struct
{
  int mNumber;
  const char* mName;
} kSignals[] = {
    {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGPIPE, "SIGPIPE"},
};

// Written by the handler on whichever thread takes the signal, read by every thread.
std::atomic<int> sSignal{0}; // the first signal that arrived, 0 before
std::atomic<bool> sEndsProcess{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// The registered temporary files: a slot's path is written while the slot is free, then the
// slot is marked in use, so that the handler reads only whole paths.
char sTemporaryPaths[kMaxTemporaryFiles][PATH_MAX];
std::atomic<bool> sTemporaryInUse[kMaxTemporaryFiles];

const char* SignalName(int number)
{
  for (const auto& signal : kSignals)
    if (signal.mNumber == number) return signal.mName;
  return "a signal";
}

void WriteToStandardError(const char* text)
{
  for (size_t length = std::strlen(text); length > 0;)
  {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= size_t(written);
  }
}

void OnInterrupt(int number)
{
  int none = 0;
  sSignal.compare_exchange_strong(none, number);
  if (!sEndsProcess) return;
  RemoveTemporaryFilesNow();
  WriteToStandardError("vuno-host: error: interrupted by ");
  WriteToStandardError(SignalName(sSignal));
  WriteToStandardError("; nothing was written\n");
  _exit(kExitFailure);
}
} // namespace

void InstallInterruptHandler()
{
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigfillset(&action.sa_mask); // one handler at a time: the first signal's line is printed
  action.sa_flags = 0;         // no SA_RESTART: a blocking call returns, and the flag is seen
  for (const auto& signal : kSignals)
  {
    // A signal the parent ignores stays ignored (nohup, a shell's background job), as for any
    // command-line tool: only the others are caught.
    struct sigaction current = {};
    if (sigaction(signal.mNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      continue;
    sigaction(signal.mNumber, &action, nullptr);
  }
  // A file-size limit makes the write fail (EFBIG) instead of killing the process, so that
  // its temporary file is removed and the message says so.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool InterruptRequested()
{
  return sSignal != 0;
}

std::string InterruptText()
{
  return std::string("interrupted by ") + SignalName(sSignal);
}

void CheckInterrupt()
{
  if (InterruptRequested()) throw HostError(InterruptText() + "; nothing was written");
}

void RegisterTemporaryFile(const std::string& path)
{
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (int slot = 0; slot < kMaxTemporaryFiles; ++slot)
    if (!sTemporaryInUse[slot])
    {
      path.copy(sTemporaryPaths[slot], path.size());
      sTemporaryPaths[slot][path.size()] = '\0';
      sTemporaryInUse[slot] = true;
      return;
    }
}

void ForgetTemporaryFile(const std::string& path)
{
  for (int slot = 0; slot < kMaxTemporaryFiles; ++slot)
    if (sTemporaryInUse[slot] && path == sTemporaryPaths[slot]) sTemporaryInUse[slot] = false;
}

void RemoveTemporaryFilesNow()
{
  for (int slot = 0; slot < kMaxTemporaryFiles; ++slot)
    if (sTemporaryInUse[slot]) unlink(sTemporaryPaths[slot]);
}

SignalEndsProcess::SignalEndsProcess()
{
  sEndsProcess = true; // from here the handler ends the process; one before is seen here
  if (!InterruptRequested()) return;
  sEndsProcess = false;
  CheckInterrupt();
}

SignalEndsProcess::~SignalEndsProcess()
{
  sEndsProcess = false;
}

} // namespace vunohost
