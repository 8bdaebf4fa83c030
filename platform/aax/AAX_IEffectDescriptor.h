// The SDK's face of one effect being described: names, categories, factory procedures and
// components (see AAX_VEffectDescriptor). Every method but NewComponentDescriptor gives the
// host's answer, or AAX_ERROR_NULL_OBJECT when the host's descriptor is missing.
#pragma once

#include "AAX_Callbacks.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_Types.h"

class AAX_IEffectDescriptor
{
public:
  virtual ~AAX_IEffectDescriptor() = default;

  // A new component descriptor owned by this descriptor, or null.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  // A component from NewComponentDescriptor of this descriptor (any other gives
  // AAX_ERROR_NULL_OBJECT).
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) = 0;

  // The same for a factory procedure of its own type.
  template <typename TResult> AAX_Result AddProcPtr(TResult* (*procedure)(), AAX_CProcPtrID procID)
  {
    return AddProcPtr(reinterpret_cast<AAX_CProcPtr>(procedure), procID);
  }
};
