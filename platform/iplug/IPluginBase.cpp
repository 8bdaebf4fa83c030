/*
 * Fills the preset list with placeholder names, formats the packed version as text, and announces
 * every parameter to both the processing and editor sides.
 */
#include "IPluginBase.h"

#include <cstdio>

namespace iplug
{

IPluginBase::IPluginBase(int nParams, int nPresets) : IGEditorDelegate(nParams)
{
  for (int i = 0; i < nPresets; ++i)
    mPresetNames.emplace_back("empty");
}

IPluginBase::~IPluginBase() = default;

std::string IPluginBase::GetPluginVersionStr() const
{
  char text[32];
  // Example: 0x010203 gives v1.2.3.
  std::snprintf(text, sizeof(text), "v%d.%d.%d", (mVersion >> 16) & 0xFFFF, (mVersion >> 8) & 0xFF,
                mVersion & 0xFF);
  return text;
}

void IPluginBase::NotifyAllParamsChanged(EParamSource source)
{
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, source, -1);
    OnEditorParamChange(i, source);
  }
}

} // namespace iplug
