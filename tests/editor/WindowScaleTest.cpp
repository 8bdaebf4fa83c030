// The window scale from the window's DPI, through GetDpiForWindow looked up at run time.
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "EditorGraphics.h"
#include "User32.h"

namespace
{
HWND FakeWindow(uintptr_t id)
{
  return reinterpret_cast<HWND>(id);
}

TEST(QueryWindowScale, IsTheDpiOverNinetySix)
{
  const struct
  {
    UINT mDpi;
    float mScale;
  } cases[] = {{96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}, {72, 0.75f}, {168, 1.75f}};
  uintptr_t id = 0x7100;
  for (const auto& c : cases)
  {
    const HWND window = FakeWindow(++id);
    win32::SetDpiForWindow(window, c.mDpi);
    EXPECT_EQ(QueryWindowScale(window), c.mScale) << c.mDpi; // exact values
    win32::SetDpiForWindow(window, 0);
  }
}

// The lookup cache is process-wide and never cleared, so these run in a fresh process each
// (threadsafe death tests re-run the test program for the statement).
class QueryWindowScaleDeathTest : public ::testing::Test
{
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QueryWindowScaleDeathTest, WithoutTheFunctionEveryCallIsOneAndLooksAgain)
{
  EXPECT_EXIT(
      {
        const HWND window = FakeWindow(0x7201);
        win32::SetDpiForWindow(window, 144);
        win32::SetGetDpiForWindowAvailable(false);
        const int loads = win32::LoadLibraryCallCount();
        const int lookups = win32::GetProcAddressCallCount();
        bool ok = true;
        for (int i = 0; i < 3; ++i)
          ok = ok && QueryWindowScale(window) == 1.0f;
        ok = ok && win32::LoadLibraryCallCount() - loads == 3;
        ok = ok && win32::GetProcAddressCallCount() - lookups == 3;
        // Once it is there it is found, kept, and never looked up again.
        win32::SetGetDpiForWindowAvailable(true);
        ok = ok && QueryWindowScale(window) == 1.5f;
        const int loadsWhenFound = win32::LoadLibraryCallCount();
        win32::SetGetDpiForWindowAvailable(false);
        ok = ok && QueryWindowScale(window) == 1.5f && QueryWindowScale(window) == 1.5f;
        ok = ok && win32::LoadLibraryCallCount() == loadsWhenFound;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(QueryWindowScaleDeathTest, TheHostCanWithholdTheFunctionThroughTheEnvironment)
{
  EXPECT_EXIT(
      {
        const HWND window = FakeWindow(0x7202);
        win32::SetDpiForWindow(window, 192);
        setenv(win32::kNoDpiFunctionVariable, "1", 1);
        const bool absent = QueryWindowScale(window) == 1.0f;
        unsetenv(win32::kNoDpiFunctionVariable);
        const bool present = QueryWindowScale(window) == 2.0f;
        std::exit(absent && present ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(GetDpiForWindow, AWindowTakesTheDpiGivenToItOrNinetySix)
{
  const HWND window = FakeWindow(0x7301);
  EXPECT_EQ(GetDpiForWindow(nullptr), 0u);
  win32::SetDpiForWindow(window, 120);
  EXPECT_EQ(GetDpiForWindow(window), 120u);
  win32::SetDpiForWindow(window, 0);
  // Not given one (and unknown to any display): the default.
  EXPECT_EQ(GetDpiForWindow(window), 96u);
}

} // namespace
