// The Windows stand-in's critical section (recursive, as on Windows) and module handle lookup.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "WaitUntil.h"
#include "Win32.h"

namespace
{

// Whether thread `thread` of this process sleeps in a futex wait on a word of the object at
// `object`: blocked on that lock. Linux shows the system call a thread sleeps in, and its
// arguments, in /proc; the first argument of futex is the address waited on.
bool BlockedOn(pid_t thread, const void* object, size_t size)
{
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long call = -1;
  std::string address;
  if (!(in >> call >> address) || call != SYS_futex) return false; // "running": not blocked
  const uintptr_t word = std::stoull(address, nullptr, 16);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(object);
  return word >= begin && word < begin + size;
}

TEST(Win32CriticalSection, TheOwnerMayReenterOthersWaitUntilItHasLeftAsOftenAsItEntered)
{
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section); // a second entry by the owner does not block

  std::atomic<pid_t> otherThread{0};
  std::atomic<bool> entered{false};
  std::thread other(
      [&]
      {
        otherThread = static_cast<pid_t>(syscall(SYS_gettid));
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
      });
  LeaveCriticalSection(&section);
  // The other thread either got in or sleeps waiting for the section.
  EXPECT_TRUE(vuno_test::WaitUntil(
      [&] {
        return entered || (otherThread != 0 && BlockedOn(otherThread, &section, sizeof section));
      }))
      << "the other thread neither entered nor waited for the section (seen in /proc/self/task)";
  EXPECT_FALSE(entered.load()) << "still held once";
  LeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered.load());
  DeleteCriticalSection(&section);
}

TEST(Win32ModuleHandle, FromAnAddressGivesTheImageHoldingIt)
{
  HMODULE module = nullptr;
  static const char kHere = 0;
  ASSERT_EQ(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &kHere, &module), TRUE);
  EXPECT_NE(module, nullptr);
  HMODULE again = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&GetModuleHandleExA), &again);
  EXPECT_EQ(again, module) << "the test program holds both";

  HMODULE untouched = module;
  EXPECT_EQ(GetModuleHandleExA(0, &kHere, &untouched), FALSE);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &untouched), FALSE);
}

} // namespace
