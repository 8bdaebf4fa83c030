/*
 * Forwards an effect's description to the host effect descriptor and hands out component
 * descriptors as owned wrappers that AddComponent unwraps again; without a host descriptor each
 * call answers AAX_ERROR_NULL_OBJECT or a null component.
 */
#include "AAX_VEffectDescriptor.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* hostDescriptor)
    : mHostDescriptor(hostDescriptor)
{
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
  return mHostDescriptor ? mComponents.Adopt(mHostDescriptor->NewComponentDescriptor()) : nullptr;
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
  if (!mHostDescriptor) return AAX_ERROR_NULL_OBJECT;
  // A component made by another effect descriptor, or null, finds no host object and is refused
  // before reaching the host.
  AAX_IACFComponentDescriptor* hostComponent = mComponents.HostOf(component);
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
