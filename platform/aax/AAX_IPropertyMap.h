// The SDK's face of a component's property map (see AAX_VPropertyMap).
#pragma once

#include "AAX_Properties.h"
#include "AAX_Types.h"

class AAX_IPropertyMap
{
public:
  virtual ~AAX_IPropertyMap() = default;

  // Records one property; the host's answer, or AAX_ERROR_NULL_OBJECT without a host map.
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
};
