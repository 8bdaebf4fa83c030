// Finding the editor's pictures and fonts among the module's resources: the scale a picture
// is wanted at, the order in which stored variants are tried, and the names and types they
// are stored under.
#pragma once

#include <string>

#include "Win32.h"

namespace iplug
{
namespace igraphics
{

// The target scale for a screen scale: the smallest whole number not below it (at least 1).
int TargetScaleForScreenScale(float screenScale);

// The scales tried for a target: the target first, then 3, 2 and 1 without the target.
// Writes them to order (room for 4) and returns how many were written.
int BitmapScaleSearchOrder(int targetScale, int order[4]);

// The resource name of a picture at a scale: the plain name at scale 1, else
// "%s@%dx%s" of the base name, the scale and the extension with its dot ("BG@2x.png").
std::string ResourceNameForScale(const char* name, int scale);

// The text in capitals (ASCII letters only), as resource names and types are stored.
std::string ToCapitals(std::string text);

// The resource type of a file name: its extension in capitals ("PNG"); empty without one.
std::string ResourceTypeOf(const char* name);

// The bytes of a resource of module, found by name and type without regard to case.
// False (data null, size 0) when there is none.
bool FindModuleResource(HMODULE module, const char* name, const char* type, const void*& data,
                        int& size);

} // namespace igraphics
} // namespace iplug
