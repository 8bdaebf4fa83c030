// The describe entry the AAX layer calls while the host registers the module. Results of the
// host calls it relies on are ORed into one; a non-zero result is reported to the host's
// assertion handling and the description goes on. Failures inside a component's
// registration leave by AAX::Exception::ResultError instead.

#include "EffectDescription.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AAX_Assert.h"
#include "IPlugAAX_Procs.h"

AAX_Result AddEffectNames(const char* name, AAX_IEffectDescriptor* descriptor,
                          AAX_ICollection* collection)
{
  AAX_Result err = AAX_SUCCESS;
  const std::string names = name ? name : "";
  size_t start = 0;
  while (true)
  {
    const size_t newline = names.find('\n', start);
    const std::string piece =
        names.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    if (piece.empty()) break;
    err |= descriptor->AddName(piece.c_str());
    collection->AddPackageName(piece.c_str());
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  return err;
}

ComponentSetupInfo& InitComponentSetupDefaults(ComponentSetupInfo& setupInfo)
{
  setupInfo.mHasGlobalMidiNode = false;
  setupInfo.mGlobalMidiNodeName = "GlobalMIDI";
  setupInfo.mGlobalMidiMask = 0xFFFF;
  setupInfo.mHasInputMidiNode = false;
  setupInfo.mInputMidiNodeName = "InputMIDI";
  setupInfo.mInputMidiChannelMask = 0xFFFF;
  setupInfo.mNumAdditionalInputMIDINodes = 0;
  setupInfo.mHasOutputMidiNode = false;
  setupInfo.mOutputMidiNodeName = "OutputMIDI";
  setupInfo.mOutputMidiChannelMask = 0xFFFF;
  setupInfo.mHasTransportNode = false;
  setupInfo.mTransportNodeName = "Transport";
  setupInfo.mMeterCount = 0;
  setupInfo.mMeterIDs = nullptr;
  setupInfo.mNumAuxOutputStems = 0;
  for (int i = 0; i < kMaxAuxOutputStems; ++i)
  {
    setupInfo.mAuxStemNames[i] = nullptr;
    setupInfo.mAuxStemFormats[i] = AAX_eStemFormat_Mono;
  }
  setupInfo.mHybridInputStemFormat = AAX_eStemFormat_None;
  setupInfo.mHybridOutputStemFormat = AAX_eStemFormat_None;
  setupInfo.mMainInputStemFormat = AAX_eStemFormat_Mono;
  setupInfo.mMainOutputStemFormat = AAX_eStemFormat_Mono;
  setupInfo.mHostDrawsGUI = false;
  setupInfo.mBypassable = true;
  setupInfo.mWantsSideChain = false;
  setupInfo.mMakerTypeID = kTypeIDNone;
  setupInfo.mProductTypeID = kTypeIDNone;
  setupInfo.mNativeTypeID = kTypeIDNone;
  setupInfo.mOfflineTypeID = kTypeIDNone;
  setupInfo.mMultiMonoAllowed = true;
  setupInfo.mLatencySamples = 0;
  return setupInfo;
}

void FillComponentSetup(const iplug::IOConfig& config, uint32_t nativeTypeID,
                        uint32_t audioSuiteTypeID, ComponentSetupInfo& setupInfo)
{
  setupInfo.mMainInputStemFormat = StemFormatForChannels(config, iplug::kInput, 0);
  setupInfo.mMainOutputStemFormat = StemFormatForChannels(config, iplug::kOutput, 0);

  // Every output bus after the main one is an auxiliary stem; the product's have none.
  setupInfo.mNumAuxOutputStems = config.NBuses(iplug::kOutput) - 1;

  setupInfo.mMakerTypeID = kMakerID;
  setupInfo.mProductTypeID = kUniqueID;
  setupInfo.mNativeTypeID = nativeTypeID;
  setupInfo.mOfflineTypeID = audioSuiteTypeID;
  setupInfo.mBypassable = true;

  setupInfo.mHasInputMidiNode = false;
  setupInfo.mInputMidiNodeName = kDescriptionMidiNodeName;
  setupInfo.mInputMidiChannelMask = 1;
  setupInfo.mHasOutputMidiNode = false;
  setupInfo.mOutputMidiNodeName = kDescriptionMidiNodeName;
  setupInfo.mOutputMidiChannelMask = 1;
  // The render procedure reads the transport node on every call.
  setupInfo.mHasTransportNode = true;
  setupInfo.mLatencySamples = 0;
}

int32_t StemFormatForChannels(const iplug::IOConfig& config, int direction, int busIndex)
{
  const iplug::ERoute route = direction == 0 ? iplug::kInput : iplug::kOutput;
  // Layout index in the upper 16 bits, channel count in the lower 16.
  switch (config.NChansOnBusSAFE(route, busIndex))
  {
  case 1:
    return 0x00000001; // mono
  case 2:
    return 0x00010002; // stereo
  case 3:
    return 0x00020003;
  case 4:
    return 0x000E0004;
  case 5:
    return 0x00050005;
  case 6:
    return 0x00060006;
  case 7:
    return 0x000B0007;
  case 8:
    return 0x000C0008;
  case 9:
    return 0x00120009;
  case 10:
    return 0x000D000A;
  case 16:
    return 0x00130010;
  default:
    return AAX_eStemFormat_None;
  }
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
  AAX_Result err = AAX_SUCCESS;

  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;

  err |= AddEffectNames(kPluginName, descriptor, collection);
  err |= descriptor->AddCategory(AAX_ePlugInCategory_Dynamics);

  std::vector<iplug::IOConfig> configs;
  int maxNInChans = 0, maxNOutChans = 0, maxNInBuses = 0, maxNOutBuses = 0;
  const int nConfigs = iplug::ParseChannelLayouts(kChannelIOSpec, configs, maxNInChans,
                                                  maxNOutChans, maxNInBuses, maxNOutBuses);

  // One component per configuration, as far as there are type identifiers for them. The
  // channel text has no configuration with more than one input bus: none wants a side chain.
  ComponentSetupInfo setupInfo;
  for (int i = 0; i < std::min(nConfigs, kNumDescribedConfigs); ++i)
  {
    InitComponentSetupDefaults(setupInfo);
    FillComponentSetup(configs[size_t(i)], kNativeTypeIDs[i], kAudioSuiteTypeIDs[i], setupInfo);
    err |= RegisterComponentFromSetup(descriptor, setupInfo);
    AAX_ASSERT(err == AAX_SUCCESS);
  }

  err |= descriptor->AddProcPtr(CreateEffectParametersProc, AAX_eProcPtrID_Create_EffectParameters);
  err |= descriptor->AddProcPtr(CreateEffectGuiProc, AAX_eProcPtrID_Create_EffectGUI);

  AAX_ASSERT(err == AAX_SUCCESS);
  if (err == AAX_SUCCESS)
  {
    err = collection->AddEffect(kEffectID, descriptor);
    AAX_ASSERT(err == AAX_SUCCESS);
  }

  collection->SetManufacturerName(kMakerName);
  collection->SetPackageVersion(uint32_t(kVendorVersion));
  return err;
}
