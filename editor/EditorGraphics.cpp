#include "EditorGraphics.h"

#include <atomic>

#include "User32.h"
#include "VUNO.h"
#include "VUNOConfig.h"

namespace
{
constexpr int kEditorFPS = 60;
constexpr float kEditorScale = 1.0f;
constexpr UINT kBaseDpi = 96; // the DPI of scale 1.0

using GetDpiForWindowProc = UINT (*)(HWND);

// GetDpiForWindow, looked up once per process (shared by every instance); empty until a
// lookup finds it, so a system without it is asked again at every query.
std::atomic<GetDpiForWindowProc> sGetDpiForWindow{nullptr};
} // namespace

iplug::igraphics::IGraphics* CreateEditorGraphics(VUNO* plugin)
{
  auto* graphics = new iplug::igraphics::IGraphicsWin(*plugin, kEditorWidth, kEditorHeight,
                                                      kEditorFPS, kEditorScale);
  graphics->mModuleHandle = gModuleHandle;
  return graphics;
}

// GUI thread; no allocation once the function is found.
float QueryWindowScale(HWND window)
{
  GetDpiForWindowProc getDpiForWindow = sGetDpiForWindow.load();
  if (!getDpiForWindow)
  {
    if (HMODULE user32 = LoadLibraryA("user32.dll"))
    {
      getDpiForWindow =
          reinterpret_cast<GetDpiForWindowProc>(GetProcAddress(user32, "GetDpiForWindow"));
      sGetDpiForWindow.store(getDpiForWindow);
    }
    if (!getDpiForWindow) return 1.0f;
  }
  const UINT dpi = getDpiForWindow(window);
  if (dpi == kBaseDpi) return 1.0f;
  return static_cast<float>(dpi) / 96.0f;
}
