#include "WinResources.h"

#include <cstdint>

namespace
{

// The handle of the image this table was linked into: its load base, as GetModuleHandleExA
// reports it. The table and this code always end up in the same image.
HMODULE ResourceImage()
{
  static const HMODULE image = []
  {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(&win32::kModuleResources[0]), &module);
    return module;
  }();
  return image;
}

// Windows passes small integers (MAKEINTRESOURCE) where a name is expected; they are never
// valid pointers.
bool IsIntegerIdentifier(LPCSTR text)
{
  return reinterpret_cast<uintptr_t>(text) < 0x10000;
}

char Upper(char c)
{
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b)
    if (Upper(*a) != Upper(*b)) return false;
  return *a == *b;
}

// The table entry behind a handle, or null when the handle is not one of ours.
const win32::ModuleResource* EntryOf(HMODULE module, HRSRC resource)
{
  if (!module || module != ResourceImage() || !resource) return nullptr;
  const auto* entry = reinterpret_cast<const win32::ModuleResource*>(resource);
  for (size_t i = 0; i < win32::kModuleResourceCount; ++i)
    if (entry == &win32::kModuleResources[i]) return entry;
  return nullptr;
}

} // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
  if (!module || module != ResourceImage()) return nullptr;
  if (IsIntegerIdentifier(name) || IsIntegerIdentifier(type)) return nullptr;
  for (size_t i = 0; i < win32::kModuleResourceCount; ++i)
  {
    const win32::ModuleResource& entry = win32::kModuleResources[i];
    if (EqualIgnoringCase(entry.mName, name) && EqualIgnoringCase(entry.mType, type))
      return reinterpret_cast<HRSRC>(const_cast<win32::ModuleResource*>(&entry));
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
  const win32::ModuleResource* entry = EntryOf(module, resource);
  return entry ? const_cast<unsigned char*>(entry->mData) : nullptr;
}

LPVOID LockResource(HGLOBAL loaded)
{
  return loaded;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
  const win32::ModuleResource* entry = EntryOf(module, resource);
  return entry ? entry->mSize : 0;
}
