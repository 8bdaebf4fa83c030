/*
 * Chooses which stored variant of a picture to look up, then fetches its bytes from a module. A
 * screen scale becomes a whole target scale. The target, then 3, 2 and 1, gives the order in which
 * variants are tried. Each variant's name has "@Nx" before its extension, and the capitalised
 * extension is its type.
 */
#include "IGraphicsResources.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "WinResources.h"

namespace iplug
{
namespace igraphics
{

int TargetScaleForScreenScale(float screenScale)
{
  if (!(screenScale > 1.0f)) return 1; // also a NaN
  if (screenScale > 16.0f) return 16;  // far beyond any stored variant
  // 1.25 rounds up to 2, so the 2x variant is tried first.
  return static_cast<int>(std::ceil(screenScale));
}

int BitmapScaleSearchOrder(int targetScale, int order[4])
{
  int count = 0;
  order[count++] = targetScale;
  // Target 2 gives 2, 3, 1; target 16 gives 16, 3, 2, 1, hence room for four.
  for (int scale : {3, 2, 1})
    if (scale != targetScale) order[count++] = scale;
  return count;
}

std::string ResourceNameForScale(const char* name, int scale)
{
  if (scale == 1) return name;
  const char* dot = std::strrchr(name, '.');
  const std::string base = dot ? std::string(name, dot) : std::string(name);
  const char* extension = dot ? dot : "";
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), "%s@%dx%s", base.c_str(), scale, extension);
  return buffer;
}

std::string ToCapitals(std::string text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ResourceTypeOf(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return ToCapitals(dot ? dot + 1 : "");
}

bool FindModuleResource(HMODULE module, const char* name, const char* type, const void*& data,
                        int& size)
{
  data = nullptr;
  size = 0;
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD length = SizeofResource(module, found);
  // Lengths above the int range are refused, so the cast below stays exact.
  if (!bytes || length == 0 || length > 0x7FFFFFFF) return false;
  data = bytes;
  size = static_cast<int>(length);
  return true;
}

} // namespace igraphics
} // namespace iplug
