// The Windows stand-in's critical section (recursive, as on Windows) and module handle lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Win32.h"

namespace
{

TEST(Win32CriticalSection, TheOwnerMayReenterOthersWaitUntilItHasLeftAsOftenAsItEntered)
{
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section); // a second entry by the owner does not block

  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  LeaveCriticalSection(&section);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
