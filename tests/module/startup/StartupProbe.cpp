// A module that reports its start-up and shut-down to the test program loading it: a static
// initialiser, a function-local static made on first use (like the instance factory's lock),
// and DllMain, called by the same DLL start-up object the VUNO module is linked with.
#include "Win32.h"

// Defined by the test program, which exports it.
extern "C" void ProbeEvent(const char* event, const void* handle);

namespace
{
struct Global
{
  Global() { ProbeEvent("static initialiser", nullptr); }
  ~Global() { ProbeEvent("global destructor", nullptr); }
} sGlobal;

struct LocalStatic
{
  LocalStatic() { ProbeEvent("local static made", nullptr); }
  ~LocalStatic() { ProbeEvent("local static destructor", nullptr); }
};
} // namespace

BOOL DllMain(HINSTANCE moduleHandle, DWORD reason, LPVOID)
{
  const char* event = reason == DLL_PROCESS_ATTACH   ? "process attach"
                      : reason == DLL_PROCESS_DETACH ? "process detach"
                                                     : "thread notification";
  ProbeEvent(event, moduleHandle);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) void ProbeUseLocalStatic()
{
  static LocalStatic sLocal;
}
