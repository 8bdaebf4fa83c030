// The SDK's face of a module's description collection (see AAX_VCollection). Every method
// but NewDescriptor gives the host's answer, or AAX_ERROR_NULL_OBJECT when the host's
// collection is missing.
#pragma once

#include "AAX_IEffectDescriptor.h"
#include "AAX_Types.h"

class AAX_ICollection
{
public:
  virtual ~AAX_ICollection() = default;

  // A new effect descriptor owned by the collection, or null.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  // Adds a descriptor from NewDescriptor of this collection under its identifier (any other
  // descriptor, or none, gives AAX_ERROR_NULL_OBJECT).
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  // major << 16 | minor << 8 | patch
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};
