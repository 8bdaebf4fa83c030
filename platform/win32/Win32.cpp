/*
 * Module lookup goes through the dynamic loader, and a critical section is a recursive mutex built
 * in place in its storage, so Initialize must precede Enter and Leave, and Delete ends it.
 */
#include "Win32.h"

#include <dlfcn.h>

BOOL GetModuleHandleExA(DWORD flags, LPCSTR address, HMODULE* outModule)
{
  if (!outModule) return FALSE;
  *outModule = nullptr;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || !address) return FALSE;
  Dl_info info{};
  // An address that no loaded image holds returns FALSE, with the handle still null.
  if (!dladdr(address, &info) || !info.dli_fbase) return FALSE;
  *outModule = static_cast<HMODULE>(info.dli_fbase);
  return TRUE;
}

static std::recursive_mutex* MutexOf(CRITICAL_SECTION* section)
{
  return std::launder(reinterpret_cast<std::recursive_mutex*>(section->mStorage));
}

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
  new (section->mStorage) std::recursive_mutex();
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
  MutexOf(section)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
  MutexOf(section)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
  MutexOf(section)->~recursive_mutex();
}
