// The plug-in base: names, identifiers, version, presets, and the stored state of the
// parameters. Base of every API-specific plug-in class.
#pragma once

#include <string>
#include <vector>

#include "IGEditorDelegate.h"

namespace iplug
{

class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  // The version as major << 16 | minor << 8 | patch.
  int GetPluginVersion() const { return mVersion; }
  // "v%d.%d.%d" of major, minor and patch.
  std::string GetPluginVersionStr() const;
  int NPresets() const { return static_cast<int>(mPresetNames.size()); }
  const char* GetPresetName(int index) const { return mPresetNames[index].c_str(); }

  // The state writer and reader. Defaults: the parameter values alone. Host thread.
  virtual bool SerializePluginState(StateBuffer& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializePluginState(const StateBuffer& chunk, int startPos)
  {
    return UnserializeParams(chunk, startPos);
  }

  // Appends every parameter's value as a float64, in index order.
  bool SerializeParams(StateBuffer& chunk) const;
  // Sets every parameter from the float64 values at startPos (clamped), then announces all
  // of them with the source "Preset". Returns the position after the last value, or -1.
  int UnserializeParams(const StateBuffer& chunk, int startPos);
  // OnParamChange and then OnEditorParamChange for every parameter, in index order.
  void NotifyAllParamsChanged(EParamSource source);

protected:
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  std::vector<std::string> mPresetNames;
};

} // namespace iplug
