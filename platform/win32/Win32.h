// The few Windows types and calls that the product and the framework use.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>

using BOOL = int;
using DWORD = uint32_t;
using UINT = unsigned int;
using LPVOID = void*;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A module handle is the load address of the module's image, as on Windows.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// A window handle; the X11 window stand-in stores its window id here.
struct HWND__;
using HWND = HWND__*;

// Reasons the runtime passes to DllMain.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The module's entry, defined by the product and called by the runtime's DLL start-up.
BOOL DllMain(HINSTANCE moduleHandle, DWORD reason, LPVOID reserved);

// GetModuleHandleExA with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS: the handle of the image that
// holds the given address. Any thread.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
BOOL GetModuleHandleExA(DWORD flags, LPCSTR address, HMODULE* outModule);

// A critical section: a recursive lock, as on Windows. Initialize before use, Delete after.
struct CRITICAL_SECTION
{
  alignas(std::recursive_mutex) unsigned char mStorage[sizeof(std::recursive_mutex)];
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
