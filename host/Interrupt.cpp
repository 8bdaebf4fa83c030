#include "Interrupt.h"

#include <csignal>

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

volatile std::sig_atomic_t sSignal = 0; // the first signal that arrived, 0 before

void OnInterrupt(int number)
{
  if (sSignal == 0) sSignal = number;
}
} // namespace

void InstallInterruptHandler()
{
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART; // blocking calls go on; the loops check the flag
  for (const auto& signal : kSignals)
  {
    // A signal the parent ignores stays ignored (nohup, a shell's background job), as for any
    // command-line tool: only the others are caught.
    struct sigaction current = {};
    if (sigaction(signal.mNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      continue;
    sigaction(signal.mNumber, &action, nullptr);
  }
}

bool InterruptRequested()
{
  return sSignal != 0;
}

std::string InterruptText()
{
  for (const auto& signal : kSignals)
    if (signal.mNumber == sSignal) return std::string("interrupted by ") + signal.mName;
  return "interrupted";
}

void CheckInterrupt()
{
  if (InterruptRequested()) throw HostError(InterruptText() + "; nothing was written");
}

} // namespace vunohost
