// The setup record of one channel configuration of the AAX description: what
// RegisterComponentFromSetup turns into one AAX component. A plain record; it owns none of
// the texts and arrays it points to, which must stay valid while the component is registered.
#pragma once

#include <cstdint>

#include "AAX_IEffectDescriptor.h"
#include "AAX_Types.h"

constexpr int32_t kMaxAdditionalMIDINodes = 15; // render-record slots 8 to 22
constexpr int32_t kMaxAuxOutputStems = 32;

struct ComponentSetupInfo
{
  bool mHasGlobalMidiNode; // slot 6: global MIDI node, else a placeholder
  const char* mGlobalMidiNodeName;
  uint32_t mGlobalMidiMask;
  bool mHasInputMidiNode;               // slot 4: input MIDI node, else a placeholder
  const char* mInputMidiNodeName;       // also the name of every additional MIDI node
  uint32_t mInputMidiChannelMask;       // also the mask of every additional MIDI node
  int32_t mNumAdditionalInputMIDINodes; // slots 8 to 22; at most kMaxAdditionalMIDINodes
  bool mHasOutputMidiNode;              // slot 5: output MIDI node, else a placeholder
  const char* mOutputMidiNodeName;
  uint32_t mOutputMidiChannelMask;
  bool mHasTransportNode;         // slot 7: the transport node (and property 306)
  const char* mTransportNodeName; // not read: the transport node is "Transport"
  int32_t mMeterCount;            // slot 24: that many meters when above 0
  const uint32_t* mMeterIDs;      // mMeterCount four-character codes
  int32_t mNumAuxOutputStems;     // at most kMaxAuxOutputStems
  const char* mAuxStemNames[kMaxAuxOutputStems];
  int32_t mAuxStemFormats[kMaxAuxOutputStems];
  int32_t mHybridInputStemFormat; // properties 91/90 when neither is AAX_eStemFormat_None
  int32_t mHybridOutputStemFormat;
  int32_t mMainInputStemFormat;  // property 51
  int32_t mMainOutputStemFormat; // property 52
  bool mHostDrawsGUI;            // property 151 = 1
  bool mBypassable;              // property 60
  bool mWantsSideChain;          // slot 26 and property 116 = 1
  uint32_t mMakerTypeID;         // property 11
  uint32_t mProductTypeID;       // property 12
  uint32_t mNativeTypeID;        // property 13
  uint32_t mOfflineTypeID;       // property 14 unless it is `none`
  bool mMultiMonoAllowed;        // false: property 304 = 0
  int32_t mLatencySamples;       // property 56
};

// The four-character code that marks an identifier as absent.
constexpr uint32_t kTypeIDNone = AAX_FourCC('n', 'o', 'n', 'e');

// Registers one component of the effect from setupInfo: the render record's fields slot by
// slot, the property map, the native render procedure, then the component itself. Returns
// AAX_SUCCESS; a failing host call throws AAX::Exception::ResultError carrying its result.
// Registration thread; allocates.
AAX_Result RegisterComponentFromSetup(AAX_IEffectDescriptor* descriptor,
                                      const ComponentSetupInfo& setupInfo);
