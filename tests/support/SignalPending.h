// Whether a signal sent to a process still waits to be delivered: once it does not, the
// process (one of its threads) has taken it, and a handler has run or it was ignored.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace vuno_test
{

inline bool SignalPending(pid_t pid, int number)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ull << (number - 1);
  // SigPnd: the main thread's own; ShdPnd: the process's, for any of its threads.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
      if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
  return false;
}

} // namespace vuno_test
