// The handle of the test program's own image, which holds the resources compiled into it
// (the module's pictures and font): what DllMain would record in the module.
#pragma once

#include "Win32.h"

namespace vuno_test
{
inline HMODULE TestImage()
{
  static const char anchor = 0;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &anchor, &module);
  return module;
}
} // namespace vuno_test
