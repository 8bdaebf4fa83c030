// The runtime's DLL start-up for this module: DllMain with the module's own handle on process
// attach, after the module's static initialisers (this object is linked last, so its
// initialiser runs last), and on process detach, before the exit-time destructors (which run
// after every destructor function of the module). Linux gives no thread notifications.
#include "Win32.h"

namespace
{
const char kAnchor = 0; // an address inside this module's image

HINSTANCE ThisModule()
{
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &kAnchor, &module);
  return module;
}

__attribute__((constructor)) void ProcessAttach()
{
  DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ProcessDetach()
{
  DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}
} // namespace
