// Windows resource lookup: the resources compiled into a module image (the module's resource
// script, turned into a table by the resource compiler), found by name and type.
#pragma once

#include <cstddef>

#include "Win32.h"

struct HRSRC__;
using HRSRC = HRSRC__*; // a found resource
using HGLOBAL = void*;  // a loaded resource

// Any thread; no allocation. The resource of the given name and type in the image whose handle
// is module; names and types compare without regard to case. Null when module is not the
// handle of an image that holds resources, when nothing matches, or when an argument is null
// or an integer identifier (this image names its resources only by strings).
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// Any thread; no allocation. The loaded resource, or null for a resource not of this module.
// Nothing needs freeing: the bytes are part of the image and live as long as it is loaded.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// Any thread; no allocation. The first byte of the loaded resource (read-only), or null.
LPVOID LockResource(HGLOBAL loaded);
// Any thread; no allocation. The resource's size in bytes, or 0 for a resource not of module.
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace win32
{
// One entry of an image's resource table. Name and type are stored in capitals.
struct ModuleResource
{
  const char* mName;
  const char* mType;
  const unsigned char* mData;
  DWORD mSize; // bytes at mData
};

// The image's resource table, generated from its resource script (at least one element is
// defined even when the script is empty; kModuleResourceCount tells how many are real).
extern const ModuleResource kModuleResources[];
extern const size_t kModuleResourceCount;
} // namespace win32
