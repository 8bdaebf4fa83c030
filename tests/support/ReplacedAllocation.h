// Replaces the global allocation functions of a test program with ones that count, keep track
// of the blocks alive, and can simulate exhausted memory. Include this header in exactly one
// source file of a test program of its own (it defines the replacement operators).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace vuno_test
{
namespace allocation
{

inline std::atomic<bool> gCounting{false};
inline std::atomic<long> gCounted{0};
inline std::atomic<long> gAlive{0};         // blocks allocated and not yet freed, always kept
inline std::atomic<long> gUntilFailure{-1}; // allocations left before memory runs out; -1: never

inline void* Allocate(std::size_t size)
{
  long left = gUntilFailure.load();
  while (left >= 0 && !gUntilFailure.compare_exchange_weak(left, left > 0 ? left - 1 : 0))
  {
  }
  if (left == 0) throw std::bad_alloc();
  if (gCounting.load(std::memory_order_relaxed)) gCounted.fetch_add(1);
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  gAlive.fetch_add(1);
  return block;
}

inline void Free(void* block)
{
  if (!block) return;
  gAlive.fetch_sub(1);
  std::free(block);
}

// Counts the allocations made between its construction and Stop().
class Counter
{
public:
  Counter()
  {
    gCounted.store(0);
    gCounting.store(true);
  }
  ~Counter() { gCounting.store(false); }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  long Stop()
  {
    gCounting.store(false);
    return gCounted.load();
  }
};

// Memory runs out after `allowed` more allocations: every later one throws std::bad_alloc
// until the object goes.
class Exhaustion
{
public:
  explicit Exhaustion(long allowed) { gUntilFailure.store(allowed); }
  ~Exhaustion() { gUntilFailure.store(-1); }
  Exhaustion(const Exhaustion&) = delete;
  Exhaustion& operator=(const Exhaustion&) = delete;
};

inline long Alive()
{
  return gAlive.load();
}

} // namespace allocation
} // namespace vuno_test

void* operator new(std::size_t size)
{
  return vuno_test::allocation::Allocate(size);
}
void* operator new[](std::size_t size)
{
  return vuno_test::allocation::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return vuno_test::allocation::Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  return operator new(size, tag);
}
void operator delete(void* block) noexcept
{
  vuno_test::allocation::Free(block);
}
void operator delete[](void* block) noexcept
{
  vuno_test::allocation::Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  vuno_test::allocation::Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  vuno_test::allocation::Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
  vuno_test::allocation::Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
  vuno_test::allocation::Free(block);
}
