/*
 * Passes properties on to the host's property map, refusing main stem formats with a high layout
 * index when the host map lacks the V2 interface.
 */
#include "AAX_VPropertyMap.h"

AAX_VPropertyMap::AAX_VPropertyMap(AAX_IACFPropertyMap* hostMap) : mHostMap(hostMap)
{
  void* v2 = nullptr;
  if (mHostMap && mHostMap->QueryInterface(IID_AAX_IACFPropertyMap_V2, &v2) == ACF_OK && v2)
  {
    mTakesAllStemFormats = true;
    static_cast<AAX_IACFPropertyMap_V2*>(v2)->Release(); // only asked what it offers
  }
}

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  if (!mHostMap) return AAX_ERROR_NULL_OBJECT;
  const bool mainStem =
      property == AAX_eProperty_InputStemFormat || property == AAX_eProperty_OutputStemFormat;
  // The layout index is the signed upper half: AAX_eStemFormat_None's is -100.
  const int32_t layoutIndex = int16_t(uint32_t(value) >> 16);
  // Example: Stereo, 0x00010002, has layout index 1; other properties, and host maps with V2, skip
  // this check.
  if (mainStem && !mTakesAllStemFormats && layoutIndex > kMaxBasicStemLayoutIndex)
    return AAX_ERROR_PROPERTY_UNDEFINED;
  return mHostMap->AddProperty(property, value);
}
