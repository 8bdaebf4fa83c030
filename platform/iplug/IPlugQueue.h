// A lock-free single-producer single-consumer queue of fixed capacity: Push fails (the value
// is dropped) when the queue is full. Producer and consumer may be different threads.
#pragma once

#include <atomic>
#include <vector>

namespace iplug
{

template <typename T> class IPlugQueue
{
public:
  explicit IPlugQueue(int capacity) : mSlots(static_cast<size_t>(capacity) + 1) {}

  // Producer thread. False when full (nothing stored).
  bool Push(const T& value)
  {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    const size_t next = Next(write);
    if (next == mRead.load(std::memory_order_acquire)) return false;
    mSlots[write] = value;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // Consumer thread. False when empty.
  bool Pop(T& value)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return false;
    value = mSlots[read];
    mRead.store(Next(read), std::memory_order_release);
    return true;
  }

  size_t ElementsAvailable() const
  {
    const size_t write = mWrite.load(std::memory_order_acquire);
    const size_t read = mRead.load(std::memory_order_acquire);
    return (write + mSlots.size() - read) % mSlots.size();
  }

  int Capacity() const { return static_cast<int>(mSlots.size()) - 1; }

private:
  size_t Next(size_t index) const { return (index + 1) % mSlots.size(); }

  std::vector<T> mSlots;
  std::atomic<size_t> mWrite{0};
  std::atomic<size_t> mRead{0};
};

} // namespace iplug
