#include "Interrupt.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "HostErrors.h"

namespace vunohost
{

namespace
{
// What a caught signal means to the host.
enum class Meaning
{
  kInterrupt, // the user or another process stops the command
  kCpuLimit,  // the soft CPU-time limit (ulimit -t): fails as a file-size limit does
  kCrash,     // a fault of the process itself: it still ends by the signal, as it would have
};

// Every signal whose default action ends the process, but SIGKILL and SIGXFSZ (ignored, so
// that a file-size limit is a failed write); the real-time signals are added at run time.
const struct
{
  int mNumber;
  const char* mName;
  Meaning mMeaning;
} kSignals[] = {
    {SIGINT, "SIGINT", Meaning::kInterrupt},       {SIGTERM, "SIGTERM", Meaning::kInterrupt},
    {SIGHUP, "SIGHUP", Meaning::kInterrupt},       {SIGQUIT, "SIGQUIT", Meaning::kInterrupt},
    {SIGPIPE, "SIGPIPE", Meaning::kInterrupt},     {SIGUSR1, "SIGUSR1", Meaning::kInterrupt},
    {SIGUSR2, "SIGUSR2", Meaning::kInterrupt},     {SIGALRM, "SIGALRM", Meaning::kInterrupt},
    {SIGVTALRM, "SIGVTALRM", Meaning::kInterrupt}, {SIGPROF, "SIGPROF", Meaning::kInterrupt},
    {SIGIO, "SIGIO", Meaning::kInterrupt},         {SIGSTKFLT, "SIGSTKFLT", Meaning::kInterrupt},
    {SIGPWR, "SIGPWR", Meaning::kInterrupt},       {SIGXCPU, "SIGXCPU", Meaning::kCpuLimit},
    {SIGSEGV, "SIGSEGV", Meaning::kCrash},         {SIGBUS, "SIGBUS", Meaning::kCrash},
    {SIGABRT, "SIGABRT", Meaning::kCrash},         {SIGFPE, "SIGFPE", Meaning::kCrash},
    {SIGILL, "SIGILL", Meaning::kCrash},           {SIGTRAP, "SIGTRAP", Meaning::kCrash},
    {SIGSYS, "SIGSYS", Meaning::kCrash},
};
constexpr const char* kCpuLimitText = "CPU time limit exceeded";

// Written by the handler on whichever thread takes the signal, read by every thread.
std::atomic<int> sSignal{0};      // the first signal that arrived, 0 before
std::atomic<int> sEndsProcess{0}; // the SignalEndsProcess guards alive
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// Set once, before the first handler is installed.
int sRealTimeFirst = 0, sRealTimeLast = -1;
// What each crash signal did before the handler took it over (the default, or a sanitizer's
// report), put back before the signal is raised again.
struct sigaction sBeforeCrash[NSIG];

// The registered temporary files: a slot's path is written while the slot is free, then the
// slot is marked in use, so that the handler reads only whole paths.
char sTemporaryPaths[kMaxTemporaryFiles][PATH_MAX];
std::atomic<bool> sTemporaryInUse[kMaxTemporaryFiles];
std::atomic<bool> sTemporaryLeft[kMaxTemporaryFiles]; // in use, and could not be removed

bool IsRealTime(int number)
{
  return number >= sRealTimeFirst && number <= sRealTimeLast;
}

// The table's name, or a real-time signal's as kill -l names it ("SIGRTMIN+3", "SIGRTMAX-2",
// the nearer end) into `buffer`. Async-signal-safe.
const char* SignalName(int number, char (&buffer)[16])
{
  for (const auto& signal : kSignals)
    if (signal.mNumber == number) return signal.mName;
  if (!IsRealTime(number)) return "a signal";
  const bool fromFirst = number - sRealTimeFirst <= (sRealTimeLast - sRealTimeFirst) / 2;
  int offset = fromFirst ? number - sRealTimeFirst : sRealTimeLast - number;
  std::memcpy(buffer, fromFirst ? "SIGRTMIN" : "SIGRTMAX", 8);
  int length = 8;
  if (offset > 0)
  {
    buffer[length++] = fromFirst ? '+' : '-';
    char digits[4];
    int count = 0;
    for (; offset > 0 && count < 4; offset /= 10)
      digits[count++] = char('0' + offset % 10);
    while (count > 0)
      buffer[length++] = digits[--count];
  }
  buffer[length] = '\0';
  return buffer;
}

Meaning MeaningOf(int number)
{
  for (const auto& signal : kSignals)
    if (signal.mNumber == number) return signal.mMeaning;
  return Meaning::kInterrupt;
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

// "interrupted by SIGTERM", or the CPU-time limit's reason. Async-signal-safe.
void WriteReason(int number)
{
  char name[16];
  if (MeaningOf(number) == Meaning::kCpuLimit) return WriteToStandardError(kCpuLimitText);
  WriteToStandardError("interrupted by ");
  WriteToStandardError(SignalName(number, name));
}

void OnInterrupt(int number)
{
  int none = 0;
  sSignal.compare_exchange_strong(none, number);
  if (sEndsProcess == 0) return;
  RemoveTemporaryFilesNow();
  WriteToStandardError("vuno-host: error: ");
  WriteReason(sSignal);
  WriteToStandardError("; nothing was written");
  WriteTemporaryFilesLeft();
  WriteToStandardError("\n");
  _exit(kExitFailure);
}

// A fault of the process: no destructor can be trusted to run, so the registered temporary
// files go here; then the signal does what it would have done (the exit status, a core dump,
// a sanitizer's report are the crash's).
void OnCrash(int number, siginfo_t* info, void*)
{
  RemoveTemporaryFilesNow();
  char name[16];
  WriteToStandardError("vuno-host: error: crashed with ");
  WriteToStandardError(SignalName(number, name));
  if (sEndsProcess > 0) WriteToStandardError("; nothing was written");
  WriteTemporaryFilesLeft();
  WriteToStandardError("\n");
  sigaction(number, &sBeforeCrash[number], nullptr);
  // A faulting instruction faults again once the handler returns, now with the signal's own
  // action and its true place; a signal that was sent, raised or trapped is sent once more,
  // delivered as soon as the handler returns.
  const bool refaults =
      info && info->si_code > 0 &&
      (number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL);
  if (!refaults) raise(number);
}

// Catches `number` unless the parent ignores it (nohup, a shell's background job): a signal
// ignored at start stays ignored, as for any command-line tool. One that a runtime of the
// process already handles (a sanitizer, a profiler) stays with it, but for a crash, which the
// handler passes on to it.
void Catch(int number, Meaning meaning)
{
  struct sigaction current = {};
  if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  if (meaning != Meaning::kCrash && current.sa_handler != SIG_DFL) return;
  struct sigaction action = {};
  sigfillset(&action.sa_mask); // one handler at a time: the first signal's line is printed
  if (meaning == Meaning::kCrash)
  {
    sBeforeCrash[number] = current;
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO;
  }
  else
  {
    action.sa_handler = OnInterrupt;
    action.sa_flags = 0; // no SA_RESTART: a blocking call returns, and the flag is seen
  }
  sigaction(number, &action, nullptr);
}
} // namespace

void InstallInterruptHandler()
{
  static bool installed = false; // a second call would take its own handler for the default
  if (installed) return;
  installed = true;
  sRealTimeFirst = SIGRTMIN;
  sRealTimeLast = SIGRTMAX;
  for (const auto& signal : kSignals)
    Catch(signal.mNumber, signal.mMeaning);
  for (int number = sRealTimeFirst; number <= sRealTimeLast; ++number)
    Catch(number, Meaning::kInterrupt);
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
  const int number = sSignal;
  if (MeaningOf(number) == Meaning::kCpuLimit) return kCpuLimitText;
  char name[16];
  return std::string("interrupted by ") + SignalName(number, name);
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
  const int error = errno; // a handler leaves errno as it found it
  for (int slot = 0; slot < kMaxTemporaryFiles; ++slot)
    if (sTemporaryInUse[slot])
      sTemporaryLeft[slot] = unlink(sTemporaryPaths[slot]) != 0 && errno != ENOENT;
  errno = error;
}

void WriteTemporaryFilesLeft()
{
  bool first = true;
  for (int slot = 0; slot < kMaxTemporaryFiles; ++slot)
    if (sTemporaryInUse[slot] && sTemporaryLeft[slot])
    {
      WriteToStandardError(first ? "; the temporary file " : ", ");
      WriteToStandardError(sTemporaryPaths[slot]);
      first = false;
    }
  if (!first) WriteToStandardError(" could not be removed");
}

SignalEndsProcess::SignalEndsProcess()
{
  ++sEndsProcess; // from here the handler ends the process; one before is seen here
  if (!InterruptRequested()) return;
  --sEndsProcess;
  CheckInterrupt();
}

SignalEndsProcess::~SignalEndsProcess()
{
  --sEndsProcess;
}

} // namespace vunohost
