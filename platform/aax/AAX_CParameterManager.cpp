/*
 * Keeps the owned parameters in the order they were added, finds them by index or identifier, and
 * hands each one the current automation delegate. Parameters added before SetAutomationDelegate
 * get the delegate when it is set, and later ones get it in AddParameter, so all of them share the
 * latest delegate.
 */
#include "AAX_CParameterManager.h"

#include <cstring>

void AAX_CParameterManager::AddParameter(std::unique_ptr<AAX_IParameter> parameter)
{
  parameter->SetAutomationDelegate(mAutomationDelegate);
  mParameters.push_back(std::move(parameter));
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
  if (index < 0 || index >= NumParameters()) return nullptr;
  return mParameters[static_cast<size_t>(index)].get();
}

int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const
{
  if (!id) return -1;
  // A linear strcmp scan; with duplicate identifiers the lowest index wins.
  for (int32_t i = 0; i < NumParameters(); ++i)
    if (std::strcmp(mParameters[static_cast<size_t>(i)]->Identifier(), id) == 0) return i;
  return -1;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const
{
  return GetParameter(GetParameterIndex(id));
}

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate)
{
  mAutomationDelegate = delegate;
  for (auto& parameter : mParameters)
    parameter->SetAutomationDelegate(delegate);
}
