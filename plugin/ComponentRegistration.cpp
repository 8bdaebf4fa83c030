// One channel configuration of the AAX description as one AAX component: the render record
// slot by slot, the property map, the render procedure. Every host result goes through one
// AAX_CheckedResult, so the first failing call ends the registration by an exception.

#include <algorithm>
#include <string>

#include "AAX_Assert.h"
#include "AAX_CIPlugParameters.h"
#include "AAX_CheckedResult.h"
#include "ComponentSetupInfo.h"

namespace
{
// An absent node keeps its slot with a private-data field of this size, so that every later
// field index stays where the render record has it.
constexpr int32_t kPlaceholderSize = 4;

// kFieldPrivateData is declared below with sizeof(AAX_SIPlugPrivateData); this pins that size at 8
// bytes, so a change to the struct fails the build rather than altering the declared field.
static_assert(sizeof(iplug::AAX_SIPlugPrivateData) == 8, "slot 23 holds one instance pointer");

// The transport node is always registered under this name and mask.
constexpr const char* kTransportNodeName = "Transport";
constexpr uint32_t kTransportNodeMask = 0xFFFF;
} // namespace

// Declares the record's fields, then the property map and render procedure, and adds the component
// to descriptor; a null descriptor yields a null compDesc and the null-object error.
AAX_Result RegisterComponentFromSetup(AAX_IEffectDescriptor* descriptor,
                                      const ComponentSetupInfo& setupInfo)
{
  using namespace iplug;

  AAX_CheckedResult err;

  AAX_IComponentDescriptor* compDesc = descriptor ? descriptor->NewComponentDescriptor() : nullptr;
  // A null compDesc must end the function here, since the lambdas and the calls below dereference
  // it without a check.
  if (!compDesc) err = AAX_ERROR_NULL_OBJECT;

  // Captures err by reference, so a failing AddPrivateData goes through the same checked result as
  // every direct call.
  auto placeholder = [&](AAX_CFieldIndex field)
  {
    err = compDesc->AddPrivateData(field, kPlaceholderSize, AAX_ePrivateDataOptions_DefaultOptions);
  };
  // Takes the field either way, as a node or a placeholder, so the indexes after it never move.
  auto nodeOrPlaceholder = [&](bool wanted, AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                               const char* name, uint32_t channelMask)
  {
    if (wanted)
      err = compDesc->AddMIDINode(field, nodeType, name, channelMask);
    else
      placeholder(field);
  };

  // The four fixed node slots are declared whatever the setup says; only their content depends on
  // it.
  nodeOrPlaceholder(setupInfo.mHasGlobalMidiNode, kFieldGlobalMidiNode, AAX_eMIDINodeType_Global,
                    setupInfo.mGlobalMidiNodeName, setupInfo.mGlobalMidiMask);
  nodeOrPlaceholder(setupInfo.mHasInputMidiNode, kFieldInputMidiNode, AAX_eMIDINodeType_LocalInput,
                    setupInfo.mInputMidiNodeName, setupInfo.mInputMidiChannelMask);
  nodeOrPlaceholder(setupInfo.mHasOutputMidiNode, kFieldOutputMidiNode,
                    AAX_eMIDINodeType_LocalOutput, setupInfo.mOutputMidiNodeName,
                    setupInfo.mOutputMidiChannelMask);
  nodeOrPlaceholder(setupInfo.mHasTransportNode, kFieldTransportNode, AAX_eMIDINodeType_Transport,
                    kTransportNodeName, kTransportNodeMask);

  // All fifteen slots are always declared: nodes first, placeholders for the rest.
  AAX_ASSERT(setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes);
  // Example: with mNumAdditionalInputMIDINodes of 3, offsets 0 to 2 get input nodes and every
  // later offset below kMaxAdditionalMIDINodes gets a placeholder; a count of 0 or less gives
  // placeholders only.
  for (int32_t i = 0; i < kMaxAdditionalMIDINodes; ++i)
  {
    const bool wanted = i < setupInfo.mNumAdditionalInputMIDINodes;
    // Each additional node borrows the main input node's name and mask; a null name becomes an
    // empty string, and nodeName keeps c_str valid through the call.
    const std::string nodeName =
        wanted && setupInfo.mInputMidiNodeName ? setupInfo.mInputMidiNodeName : "";
    nodeOrPlaceholder(wanted, kFieldAdditionalMidiNodes + i, AAX_eMIDINodeType_LocalInput,
                      nodeName.c_str(), setupInfo.mInputMidiChannelMask);
  }

  err = compDesc->AddAudioIn(kFieldAudioInputs);
  err = compDesc->AddAudioOut(kFieldAudioOutputs);
  err = compDesc->AddAudioBufferLength(kFieldBufferLength);
  err = compDesc->AddClock(kFieldClock);

  // A component with no meters still takes this field with a placeholder, keeping later indexes
  // fixed.
  if (setupInfo.mMeterCount > 0)
    err = compDesc->AddMeters(kFieldMeters, setupInfo.mMeterIDs, uint32_t(setupInfo.mMeterCount));
  else
    placeholder(kFieldMeters);

  // Unlike the nodes and meters, the side-chain field gets no placeholder when it is unwanted.
  if (setupInfo.mWantsSideChain) err = compDesc->AddSideChainIn(kFieldSideChainChannel);

  // The record holds kMaxAuxOutputStems entries: a larger count registers only those.
  AAX_ASSERT(setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems);
  // The clamp keeps reads of mAuxStemFormats and mAuxStemNames below kMaxAuxOutputStems even when
  // the assert does not stop a larger count; a negative count adds no stems.
  const int32_t auxStems = std::min(setupInfo.mNumAuxOutputStems, kMaxAuxOutputStems);
  for (int32_t i = 0; i < auxStems; ++i)
    err = compDesc->AddAuxOutputStem(0, setupInfo.mAuxStemFormats[i], setupInfo.mAuxStemNames[i]);

  err = compDesc->AddPrivateData(kFieldPrivateData, int32_t(sizeof(AAX_SIPlugPrivateData)),
                                 AAX_ePrivateDataOptions_DefaultOptions);
  err = compDesc->AddDataInPort(kFieldCurrentStateNumber, uint32_t(sizeof(int64_t)),
                                AAX_eDataInPortType_Buffered);

  AAX_IPropertyMap* properties = compDesc->NewPropertyMap();
  if (!properties) err = AAX_ERROR_NULL_OBJECT;

  if (setupInfo.mHostDrawsGUI) err = properties->AddProperty(AAX_eProperty_UsesClientGUI, 1);

  // Hybrid formats must come as a pair; the if below registers them only when both are set, so a
  // half-set pair adds neither property.
  AAX_ASSERT((AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) ==
             (AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat));
  if (setupInfo.mHybridInputStemFormat != AAX_eStemFormat_None &&
      setupInfo.mHybridOutputStemFormat != AAX_eStemFormat_None)
  {
    err = properties->AddProperty(AAX_eProperty_HybridInputStemFormat,
                                  setupInfo.mHybridInputStemFormat);
    err = properties->AddProperty(AAX_eProperty_HybridOutputStemFormat,
                                  setupInfo.mHybridOutputStemFormat);
  }

  if (setupInfo.mWantsSideChain)
    err = properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);

  err = properties->AddProperty(AAX_eProperty_LatencyContribution, setupInfo.mLatencySamples);
  err = properties->AddProperty(AAX_eProperty_InputStemFormat, setupInfo.mMainInputStemFormat);
  err = properties->AddProperty(AAX_eProperty_OutputStemFormat, setupInfo.mMainOutputStemFormat);
  err = properties->AddProperty(AAX_eProperty_CanBypass, setupInfo.mBypassable ? 1 : 0);
  err = properties->AddProperty(AAX_eProperty_Constraint_Location, 1);
  if (setupInfo.mHasTransportNode) err = properties->AddProperty(AAX_eProperty_UsesTransport, 1);
  err = properties->AddProperty(AAX_eProperty_ManufacturerID,
                                AAX_CPropertyValue(setupInfo.mMakerTypeID));
  err = properties->AddProperty(AAX_eProperty_ProductID,
                                AAX_CPropertyValue(setupInfo.mProductTypeID));
  err = properties->AddProperty(AAX_eProperty_PlugInID_Native,
                                AAX_CPropertyValue(setupInfo.mNativeTypeID));
  // The AudioSuite ID is optional: kTypeIDNone leaves the component without an AudioSuite plug-in
  // ID.
  if (setupInfo.mOfflineTypeID != kTypeIDNone)
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                                  AAX_CPropertyValue(setupInfo.mOfflineTypeID));
  // Multi-mono is only restricted here: when it is allowed, no property is added.
  if (!setupInfo.mMultiMonoAllowed)
    err = properties->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, 0);

  // The property map is handed over here, so every property has to be added before this call.
  err = compDesc->AddProcessProc_Native(AAX_CIPlugParameters::RenderAudioProc, properties, nullptr,
                                        nullptr, nullptr);
  err = descriptor->AddComponent(compDesc);

  // Reached only when every host call succeeded; err converts back to the plain result.
  return err;
}
