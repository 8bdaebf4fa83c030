#include "AAX_VEffectDescriptor.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* hostDescriptor)
    : mHostDescriptor(hostDescriptor)
{
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
  if (!mHostDescriptor) return nullptr;
  AAX_IACFComponentDescriptor* hostComponent = mHostDescriptor->NewComponentDescriptor();
  if (!hostComponent) return nullptr;
  mComponents.push_back(std::make_unique<AAX_VComponentDescriptor>(hostComponent));
  return mComponents.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  // Only components made here have a host descriptor behind them that this host knows.
  AAX_IACFComponentDescriptor* hostComponent = nullptr;
  for (const auto& made : mComponents)
    if (made.get() == component) hostComponent = made->GetHostDescriptor();
  if (!hostComponent) return AAX_ERROR_NULL_OBJECT;
  return mHostDescriptor->AddComponent(hostComponent);
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name)
{
  return mHostDescriptor ? mHostDescriptor->AddName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t category)
{
  return mHostDescriptor ? mHostDescriptor->AddCategory(category) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID)
{
  return mHostDescriptor ? mHostDescriptor->AddProcPtr(procedure, procID) : AAX_ERROR_NULL_OBJECT;
}
