#include "VUNO.h"

#include "EditorGraphics.h"
#include "EditorLayout.h"
#include "VUNOConfig.h"

namespace
{

iplug::PluginConfig MakeConfig()
{
  iplug::PluginConfig config;
  config.mParamCount = kParamCount;
  config.mPresetCount = 1;
  config.mChannelIOSpec = kChannelIOSpec;
  config.mPluginName = kPluginName;
  config.mProductName = kProductName;
  config.mMakerName = kMakerName;
  config.mVendorVersion = kVendorVersion;
  config.mUniqueID = static_cast<int>(kUniqueID);
  config.mMakerID = static_cast<int>(kMakerID);
  config.mLatency = 0;
  config.mMidiIn = false;
  config.mMidiOut = false;
  config.mMpe = false;
  config.mStateAsChunk = true;
  config.mPluginType = 0;
  config.mHasEditor = true;
  config.mEditorWidth = kEditorWidth;
  config.mEditorHeight = kEditorHeight;
  config.mMinEditorWidth = 97;
  config.mMaxEditorWidth = 388;
  config.mMinEditorHeight = 263;
  config.mMaxEditorHeight = 1054;
  config.mHostCanResize = false;
  config.mBundleID = "";
  return config;
}
} // namespace

VUNO::VUNO(const iplug::HostInstanceInfo& info) : iplug::IPlugAAX(info, MakeConfig())
{
  // The five parameters, in index order.
  for (const ParameterDefinition& definition : kParameterDefinitions)
  {
    iplug::IParam* param = GetParam(definition.mIndex);
    if (definition.mIsInteger)
      param->ConfigureInt(definition.mName, int(definition.mDefault), int(definition.mMin),
                          int(definition.mMax), definition.mLabel, iplug::IParam::kFlagsNone, "");
    else
      param->ConfigureDouble(definition.mName, definition.mDefault, definition.mMin,
                             definition.mMax, definition.mStep, definition.mLabel,
                             iplug::IParam::kFlagsNone, "", iplug::IParam::ShapeLinear(),
                             iplug::IParam::kUnitCustom, nullptr);
  }
  for (const auto& valueText : kOversamplingValueTexts)
    GetParam(kOversampling)->AddValueText(valueText.mValue, valueText.mText);

  // The engine (at rest since its construction) takes its settings from the defaults.
  for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx)
    OnParamValueChanged(paramIdx);

  // Last, the editor's two functions: make-graphics bound to this object, then the layout.
  mGraphicsFactory = CreateEditorGraphicsFunction([this] { return CreateEditorGraphics(this); });
  mLayoutHandler = LayoutEditorFunction(LayoutEditor);
}

void VUNO::OnParamValueChanged(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kParamCount) return;
  const double value = GetParam(paramIdx)->Value();
  switch (paramIdx)
  {
  case kAttack:
    mEngine.SetAttack(value);
    break;
  case kSustain:
    mEngine.SetSustain(value);
    break;
  case kOutput:
    mEngine.SetOutput(value);
    break;
  case kBypass:
    mEngine.SetEngaged(value);
    break;
  case kOversampling:
    mEngine.SetOversampling(value);
    break;
  default:
    break;
  }
}

void VUNO::ProcessAudioBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  mEngine.Process(inputs, outputs, nFrames, GetSampleRate());

  // Latency: 64 while oversampling is on and the processing engaged, else 0; reported once
  // per change, at the end of the first block that ends in the new state.
  const int32_t latency = mEngine.GetLatency();
  if (latency != mLatency) ReportLatency(latency);
}

void VUNO::ResetProcessing()
{
  mEngine.Reset();
}
