// SDK wrapper of the host's property map: forwards each property to the host, refusing main
// stem formats that a host map without AAX_IACFPropertyMap_V2 cannot take. Owned by the
// AAX_VComponentDescriptor that made it. Registration thread.
#pragma once

#include "AAX_DescriptionHost.h"
#include "AAX_IPropertyMap.h"

class AAX_VPropertyMap final : public AAX_IPropertyMap
{
public:
  // hostMap may be null; it stays owned by the host's component descriptor.
  explicit AAX_VPropertyMap(AAX_IACFPropertyMap* hostMap);

  AAX_VPropertyMap(const AAX_VPropertyMap&) = delete;
  AAX_VPropertyMap& operator=(const AAX_VPropertyMap&) = delete;

  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;

  AAX_IACFPropertyMap* GetHost() const { return mHostMap; }

  // Largest layout index (upper 16 bits of a stem format) a map without the V2 interface takes.
  static constexpr int32_t kMaxBasicStemLayoutIndex = 12;

private:
  AAX_IACFPropertyMap* mHostMap;
  bool mTakesAllStemFormats = false; // the host map offers AAX_IACFPropertyMap_V2
};
