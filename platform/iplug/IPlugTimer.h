// A periodic timer whose ticks run on the thread that created it, as a Windows timer's
// messages do. That thread delivers due ticks when it pumps its timers (the host's periodic
// TimerWakeup call does so). Stopping waits for a tick in progress on another thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace iplug
{

class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;

  // Creating thread only; allocates.
  static std::unique_ptr<Timer> Create(ITimerFunction function, uint32_t intervalMs);
  // Runs every due tick of the calling thread's timers. The owning thread only.
  static void ProcessTimersOfThisThread();

  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void Stop();
  uint32_t GetIntervalMs() const { return mIntervalMs; }

private:
  Timer(ITimerFunction function, uint32_t intervalMs);

  ITimerFunction mFunction;
  uint32_t mIntervalMs;
  std::thread::id mOwnerThread;
  int64_t mNextTickMs = 0;
  bool mRunning = true;
};

} // namespace iplug
