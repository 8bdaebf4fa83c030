// The stand-in of the user32.dll services the editor uses: loading the library at run time,
// finding a function in it, and GetDpiForWindow.
//
// This is the platform stand-in, not Windows. Its GetDpiForWindow answers the DPI that the
// host gave the window (or one of its ancestors): through the stand-in-only call
// win32::SetDpiForWindow in the same process, or, across processes, through the X window
// property kDpiWindowProperty (CARDINAL, one 32-bit value) that the host sets on its own
// window. A window without either answers 96. The function can be made absent (as on a
// system older than Windows 10) with win32::SetGetDpiForWindowAvailable(false) or by
// setting the environment variable kNoDpiFunctionVariable before the lookup.
#pragma once

#include "Win32.h"

using FARPROC = void (*)(); // a function found by name; cast to its real type before calling

// Any thread. The library's handle for "user32.dll" (any case), else null.
HMODULE LoadLibraryA(LPCSTR fileName);
// Any thread. The named function of a library from LoadLibraryA, or null.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Any thread. TRUE for a handle from LoadLibraryA.
BOOL FreeLibrary(HMODULE module);

// Any thread; may make a round trip to the display. The window's DPI: 96 at scale 1.0; 0 for
// a null window.
UINT GetDpiForWindow(HWND window);

namespace win32
{
constexpr const char* kDpiWindowProperty = "_WIN32_STANDIN_DPI";
constexpr const char* kNoDpiFunctionVariable = "WIN32_STANDIN_NO_GETDPIFORWINDOW";

// Stand-in only, any thread. The DPI GetDpiForWindow answers for window and its descendants;
// 0 forgets it.
void SetDpiForWindow(HWND window, UINT dpi);
// Stand-in only, any thread. Whether GetProcAddress finds "GetDpiForWindow".
void SetGetDpiForWindowAvailable(bool available);
// Stand-in only: how often LoadLibraryA and GetProcAddress were called in this process.
int LoadLibraryCallCount();
int GetProcAddressCallCount();
} // namespace win32
