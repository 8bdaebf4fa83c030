// SDK wrapper of the host's effect descriptor: forwards every call, answers
// AAX_ERROR_NULL_OBJECT itself without a host descriptor, and owns the component-descriptor
// wrappers it makes. Owned by the AAX_VCollection that made it. Registration thread.
#pragma once

#include "AAX_DescriptionHost.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VOwnedWrappers.h"

class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor
{
public:
  // hostDescriptor may be null; it stays owned by the host's collection.
  explicit AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* hostDescriptor);

  AAX_VEffectDescriptor(const AAX_VEffectDescriptor&) = delete;
  AAX_VEffectDescriptor& operator=(const AAX_VEffectDescriptor&) = delete;

  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  using AAX_IEffectDescriptor::AddProcPtr;
  AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) override;

  AAX_IACFEffectDescriptor* GetHost() const { return mHostDescriptor; }

private:
  AAX_IACFEffectDescriptor* mHostDescriptor;
  AAX_VOwnedWrappers<AAX_VComponentDescriptor> mComponents;
};
