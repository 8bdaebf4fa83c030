// SDK wrapper of the host's component descriptor: forwards every call, answers
// AAX_ERROR_NULL_OBJECT itself without a host descriptor, and owns the property-map wrappers
// it makes. Owned by the AAX_VEffectDescriptor that made it. Registration thread.
#pragma once

#include "AAX_DescriptionHost.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_VOwnedWrappers.h"
#include "AAX_VPropertyMap.h"

class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
  // hostDescriptor may be null; it stays owned by the host's effect descriptor.
  explicit AAX_VComponentDescriptor(AAX_IACFComponentDescriptor* hostDescriptor);

  AAX_VComponentDescriptor(const AAX_VComponentDescriptor&) = delete;
  AAX_VComponentDescriptor& operator=(const AAX_VComponentDescriptor&) = delete;

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddClock(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize, int32_t options) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                       uint32_t meterCount) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat, const char* name) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                           AAX_EDataInPortType portType) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  using AAX_IComponentDescriptor::AddProcessProc_Native;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc, AAX_IPropertyMap* properties,
                                   AAX_CInstanceInitProc instanceInitProc,
                                   AAX_CBackgroundProc backgroundProc,
                                   AAX_CSelector* outSelector) override;

  AAX_IACFComponentDescriptor* GetHost() const { return mHostDescriptor; }

private:
  AAX_IACFComponentDescriptor* mHostDescriptor;
  AAX_VOwnedWrappers<AAX_VPropertyMap> mPropertyMaps;
};
