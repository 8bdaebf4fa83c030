// The SDK's list of host parameters of one effect instance, in the order they were added.
// Parameters are added while the host initialises the instance (host thread, allocates); the
// lookups are made on host threads afterwards and neither allocate nor lock.
#pragma once

#include <memory>
#include <vector>

#include "AAX_IParameter.h"

class AAX_CParameterManager
{
public:
  // The parameter takes the current automation delegate. Host thread; allocates.
  void AddParameter(std::unique_ptr<AAX_IParameter> parameter);
  void RemoveAllParameters() { mParameters.clear(); }
  int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }
  AAX_IParameter* GetParameter(int32_t index) const;
  AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
  int32_t GetParameterIndex(AAX_CParamID id) const; // -1 when absent (a null id included)
  // The delegate every parameter asks for touch, set and release (null: none). Host thread.
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);

private:
  std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
};
