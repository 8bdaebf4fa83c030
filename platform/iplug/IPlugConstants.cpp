/*
 * Gives the display name of a parameter-change source, falling back to "Unknown" for any value
 * outside the enum, negative included.
 */
#include "IPlugConstants.h"

namespace iplug
{

const char* ParamSourceName(EParamSource source)
{
  static const char* const kNames[kNumParamSources] = {
      "Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown"};
  if (source < 0 || source >= kNumParamSources) return kNames[kParamSourceUnknown];
  return kNames[source];
}

} // namespace iplug
