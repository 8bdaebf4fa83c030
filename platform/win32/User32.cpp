#include "User32.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <xcb/xcb.h>

namespace
{
// The handle LoadLibraryA gives for user32.dll: the address of an object of this module.
const char kUser32Image = 0;
HMODULE User32Handle()
{
  return reinterpret_cast<HMODULE>(const_cast<char*>(&kUser32Image));
}

std::atomic<bool> sDpiFunctionAvailable{true};
std::atomic<int> sLoadLibraryCalls{0};
std::atomic<int> sGetProcAddressCalls{0};

bool EqualIgnoringCase(const char* a, const char* b)
{
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

// The DPI of windows, set in this process, and the display connection through which the
// host's window properties and the window tree are read. XCB reports errors per request, so
// a window that went away is an answer, not a fatal error.
struct DpiRegistry
{
  std::mutex mLock;
  std::map<HWND, UINT> mDpiOfWindow;
  xcb_connection_t* mConnection = nullptr;
  std::string mDisplayName; // the display mConnection was made to
  xcb_atom_t mDpiAtom = XCB_ATOM_NONE;

  ~DpiRegistry()
  {
    if (mConnection) xcb_disconnect(mConnection);
  }

  // mLock held. The connection to the display named by DISPLAY; made again when that
  // changes or the old connection broke (a display server that went away).
  xcb_connection_t* Connection()
  {
    const char* name = std::getenv("DISPLAY");
    const std::string displayName = name ? name : "";
    if (mConnection && !xcb_connection_has_error(mConnection) && displayName == mDisplayName)
      return mConnection;
    if (mConnection) xcb_disconnect(mConnection);
    mConnection = nullptr;
    mDpiAtom = XCB_ATOM_NONE;
    mDisplayName = displayName;
    if (displayName.empty()) return nullptr;
    xcb_connection_t* connection = xcb_connect(displayName.c_str(), nullptr);
    if (xcb_connection_has_error(connection))
    {
      xcb_disconnect(connection);
      return nullptr;
    }
    mConnection = connection;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0,
                        static_cast<uint16_t>(std::strlen(win32::kDpiWindowProperty)),
                        win32::kDpiWindowProperty),
        nullptr);
    if (atom) mDpiAtom = atom->atom;
    std::free(atom);
    return mConnection;
  }

  // mLock held. The DPI property of an X window, or 0.
  UINT PropertyDpi(xcb_connection_t* connection, xcb_window_t window)
  {
    if (mDpiAtom == XCB_ATOM_NONE) return 0;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, mDpiAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    UINT dpi = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
      dpi = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return dpi;
  }

  // mLock held. The parent of an X window; 0 at the root or for a window that is gone.
  static xcb_window_t Parent(xcb_connection_t* connection, xcb_window_t window)
  {
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    xcb_window_t parent = 0;
    if (reply && reply->parent != reply->root) parent = reply->parent;
    std::free(reply);
    return parent;
  }
};

DpiRegistry& Registry()
{
  static DpiRegistry registry;
  return registry;
}

UINT StandInGetDpiForWindow(HWND window)
{
  constexpr UINT kDefaultDpi = 96;
  if (!window) return 0;
  DpiRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mLock);
  xcb_connection_t* connection = nullptr;
  bool connectionAsked = false;
  // A window takes the DPI of the nearest window up its tree that was given one.
  for (int depth = 0; window && depth < 64; ++depth)
  {
    auto found = registry.mDpiOfWindow.find(window);
    if (found != registry.mDpiOfWindow.end()) return found->second;
    if (!connectionAsked)
    {
      connection = registry.Connection();
      connectionAsked = true;
    }
    if (!connection) break;
    const auto xWindow = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window));
    if (const UINT dpi = registry.PropertyDpi(connection, xWindow)) return dpi;
    window =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(DpiRegistry::Parent(connection, xWindow)));
  }
  return kDefaultDpi;
}
} // namespace

HMODULE LoadLibraryA(LPCSTR fileName)
{
  ++sLoadLibraryCalls;
  if (!fileName || !EqualIgnoringCase(fileName, "user32.dll")) return nullptr;
  return User32Handle();
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
  ++sGetProcAddressCalls;
  if (module != User32Handle() || !procName) return nullptr;
  if (std::strcmp(procName, "GetDpiForWindow") != 0) return nullptr;
  const char* absent = std::getenv(win32::kNoDpiFunctionVariable);
  if (!sDpiFunctionAvailable || (absent && *absent)) return nullptr;
  return reinterpret_cast<FARPROC>(&GetDpiForWindow);
}

BOOL FreeLibrary(HMODULE module)
{
  return module == User32Handle() ? TRUE : FALSE;
}

UINT GetDpiForWindow(HWND window)
{
  return StandInGetDpiForWindow(window);
}

namespace win32
{
void SetDpiForWindow(HWND window, UINT dpi)
{
  DpiRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mLock);
  if (dpi == 0)
    registry.mDpiOfWindow.erase(window);
  else
    registry.mDpiOfWindow[window] = dpi;
}

void SetGetDpiForWindowAvailable(bool available)
{
  sDpiFunctionAvailable = available;
}
int LoadLibraryCallCount()
{
  return sLoadLibraryCalls;
}
int GetProcAddressCallCount()
{
  return sGetProcAddressCalls;
}
} // namespace win32
