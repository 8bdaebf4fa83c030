#include "IPlugTimer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace iplug
{

namespace
{
// The timer list and its lock. A tick runs with the lock held, so Stop on another thread
// waits for it to finish and no later tick reaches a stopped timer.
std::recursive_mutex& TimerListLock()
{
  static std::recursive_mutex sLock;
  return sLock;
}

std::vector<Timer*>& TimerList()
{
  static std::vector<Timer*> sTimers;
  return sTimers;
}

int64_t NowMs()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Timer::Timer(ITimerFunction function, uint32_t intervalMs)
    : mFunction(std::move(function)), mIntervalMs(intervalMs),
      mOwnerThread(std::this_thread::get_id()), mNextTickMs(NowMs() + intervalMs)
{
}

std::unique_ptr<Timer> Timer::Create(ITimerFunction function, uint32_t intervalMs)
{
  std::unique_ptr<Timer> timer(new Timer(std::move(function), intervalMs));
  std::lock_guard<std::recursive_mutex> lock(TimerListLock());
  TimerList().push_back(timer.get());
  return timer;
}

Timer::~Timer()
{
  Stop();
}

void Timer::Stop()
{
  std::lock_guard<std::recursive_mutex> lock(TimerListLock());
  mRunning = false;
  auto& timers = TimerList();
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void Timer::ProcessTimersOfThisThread()
{
  std::lock_guard<std::recursive_mutex> lock(TimerListLock());
  const std::thread::id self = std::this_thread::get_id();
  const int64_t now = NowMs();
  // A tick may stop or create timers: walk a copy and re-check membership.
  const std::vector<Timer*> timers = TimerList();
  for (Timer* timer : timers)
  {
    auto& live = TimerList();
    if (std::find(live.begin(), live.end(), timer) == live.end()) continue;
    if (timer->mOwnerThread != self || !timer->mRunning || now < timer->mNextTickMs) continue;
    timer->mNextTickMs = now + timer->mIntervalMs;
    timer->mFunction(*timer);
  }
}

} // namespace iplug
