// Host side of parameter automation: the plug-in asks the host to touch, set and release a
// parameter; the host answers a set request by calling UpdateParameterNormalizedValue.
// Obtained like AAX_IController, with IID_AAX_IAutomationDelegate. Host threads only.
#pragma once

#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IAutomationDelegate{0x4141585F'4155544Full};

class AAX_IAutomationDelegate : public IACFUnknown
{
public:
  virtual AAX_Result RegisterParameter(AAX_CParamID id) = 0;
  virtual AAX_Result UnregisterParameter(AAX_CParamID id) = 0;
  virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
  virtual AAX_Result PostCurrentValue(AAX_CParamID id, double normalizedValue) = 0;
  virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
};
