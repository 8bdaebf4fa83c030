/*
 * Forwards a component's description to the host component descriptor: audio, clock, side-chain,
 * MIDI, private-data, meter, aux-output and data-in fields pass through unchanged, and property
 * maps are handed out as owned wrappers. A process procedure is registered with one of those maps,
 * which is unwrapped back to the host map it stands for. Without a host descriptor every call
 * answers AAX_ERROR_NULL_OBJECT and NewPropertyMap returns null.
 */
#include "AAX_VComponentDescriptor.h"

AAX_VComponentDescriptor::AAX_VComponentDescriptor(AAX_IACFComponentDescriptor* hostDescriptor)
    : mHostDescriptor(hostDescriptor)
{
}

AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
  return mHostDescriptor ? mHostDescriptor->AddAudioIn(field) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
  return mHostDescriptor ? mHostDescriptor->AddAudioOut(field) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return mHostDescriptor ? mHostDescriptor->AddAudioBufferLength(field) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::AddClock(AAX_CFieldIndex field)
{
  return mHostDescriptor ? mHostDescriptor->AddClock(field) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
  return mHostDescriptor ? mHostDescriptor->AddSideChainIn(field) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                                 const char* name, uint32_t channelMask)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddMIDINode(field, nodeType, name, channelMask);
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize,
                                                    int32_t options)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddPrivateData(field, dataSize, options);
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                               uint32_t meterCount)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddMeters(field, meterIDs, meterCount);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat,
                                                      const char* name)
{
  // stemFormat is passed on unchecked here, unlike the main stem formats that
  // AAX_VPropertyMap::AddProperty filters.
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddAuxOutputStem(field, stemFormat, name);
}

AAX_Result AAX_VComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                                   AAX_EDataInPortType portType)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddDataInPort(field, packetSize, portType);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
  // A null host map gives null without storing a wrapper; each map made here stays owned until
  // this descriptor is destroyed.
  return mHostDescriptor ? mPropertyMaps.Adopt(mHostDescriptor->NewPropertyMap()) : nullptr;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc processProc,
                                                           AAX_IPropertyMap* properties,
                                                           AAX_CInstanceInitProc instanceInitProc,
                                                           AAX_CBackgroundProc backgroundProc,
                                                           AAX_CSelector* outSelector)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  // Only a map from this component's NewPropertyMap is unwrapped: null, or a map made by another
  // component, finds no host map, so nothing is registered and the host never receives a map it
  // did not make for this component.
  AAX_IACFPropertyMap* hostMap = mPropertyMaps.HostOf(properties);
  if (!hostMap) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddProcessProc_Native(processProc, hostMap, instanceInitProc,
                                                backgroundProc, outSelector);
}
