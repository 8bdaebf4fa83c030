// The SDK's face of one component of an effect: the fields of the render record the host
// fills for every render call, and the component's render procedure (see
// AAX_VComponentDescriptor). Every method gives the host's answer, or AAX_ERROR_NULL_OBJECT
// when the host's descriptor is missing. Texts are copied by the host during the call.
#pragma once

#include "AAX_Callbacks.h"
#include "AAX_Enums.h"
#include "AAX_IPropertyMap.h"
#include "AAX_Types.h"

class AAX_IComponentDescriptor
{
public:
  virtual ~AAX_IComponentDescriptor() = default;

  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                 const char* name, uint32_t channelMask) = 0;
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize,
                                    int32_t options = AAX_ePrivateDataOptions_DefaultOptions) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                               uint32_t meterCount) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat,
                                      const char* name) = 0;
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                   AAX_EDataInPortType portType) = 0;

  // A new property map owned by this descriptor, or null.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;

  // The render procedure with its properties (a map from NewPropertyMap of this descriptor;
  // any other map gives AAX_ERROR_NULL_OBJECT).
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc,
                                           AAX_IPropertyMap* properties,
                                           AAX_CInstanceInitProc instanceInitProc,
                                           AAX_CBackgroundProc backgroundProc,
                                           AAX_CSelector* outSelector) = 0;

  // The same for a render procedure that takes its own record type.
  template <typename TRecord>
  AAX_Result AddProcessProc_Native(void (*processProc)(TRecord* const[], const void*),
                                   AAX_IPropertyMap* properties,
                                   AAX_CInstanceInitProc instanceInitProc,
                                   AAX_CBackgroundProc backgroundProc, AAX_CSelector* outSelector)
  {
    return AddProcessProc_Native(reinterpret_cast<AAX_CProcessProc>(processProc), properties,
                                 instanceInitProc, backgroundProc, outSelector);
  }
};
