/*
 * Builds the API-independent base from the configuration record and turns editor gestures into the
 * host-facing Begin, Inform and End operations that each plug-in API overrides. An editor set
 * stores the value in the parameter first, then informs the host, then calls OnParamChange with
 * the UI source.
 */
#include "IPlugAPIBase.h"

namespace iplug
{

IPlugAPIBase::IPlugAPIBase(const PluginConfig& config)
    : IPluginBase(config.mParamCount, config.mPresetCount)
{
  // A null name in the record becomes an empty string.
  mPluginName = config.mPluginName ? config.mPluginName : "";
  mProductName = config.mProductName ? config.mProductName : "";
  mMfrName = config.mMakerName ? config.mMakerName : "";
  mUniqueID = config.mUniqueID;
  mMfrID = config.mMakerID;
  mVersion = config.mVendorVersion;
  mHasEditor = config.mHasEditor;
  mStateAsChunk = config.mStateAsChunk;
  mHostCanResize = config.mHostCanResize;
  SetEditorSize(config.mEditorWidth, config.mEditorHeight);
  SetSizeConstraints(config.mMinEditorWidth, config.mMaxEditorWidth, config.mMinEditorHeight,
                     config.mMaxEditorHeight);
  mIdleTimer = Timer::Create([this](Timer&) { OnIdleTimer(); }, kIdleTimerIntervalMs);
}

IPlugAPIBase::~IPlugAPIBase()
{
  if (mIdleTimer) mIdleTimer->Stop();
  mIdleTimer.reset();
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::SetParamValueFromEditor(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  param->SetNormalized(normalizedValue);
  // The value read back from the parameter, not the requested one, goes to the host, so the host
  // receives whatever the parameter stored.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kParamSourceUI, -1);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  EndInformHostOfParamChange(paramIdx);
}

} // namespace iplug
