// Tests wait for the condition a check needs (a frame drawn, an event handled, a thread
// blocked), never for a fixed time: a loaded machine makes the wait longer instead of failing
// the test, and a fast one does not sit out a pause. The bound only turns a condition that
// never comes into a failure instead of a hang.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace vuno_test
{

// Far beyond what any condition here takes, even on a loaded machine.
constexpr std::chrono::milliseconds kWaitBound{20000};

// Runs pump() (one turn of the caller's loop), then asks done(), until done() holds or the
// bound has passed. Returns whether done() held.
template <typename Done, typename Pump>
bool WaitUntil(Done&& done, std::chrono::milliseconds bound, Pump&& pump)
{
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;)
  {
    pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <typename Done> bool WaitUntil(Done&& done, std::chrono::milliseconds bound = kWaitBound)
{
  return WaitUntil(std::forward<Done>(done), bound, [] {});
}

} // namespace vuno_test
