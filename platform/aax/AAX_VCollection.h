// SDK wrapper of the host's description collection: takes the collection from the host's
// description host, forwards every call, answers AAX_ERROR_NULL_OBJECT itself without a host
// collection, owns the effect-descriptor wrappers it makes, and releases the host collection
// when it goes. Registration thread.
#pragma once

#include "AAX_DescriptionHost.h"
#include "AAX_ICollection.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VOwnedWrappers.h"

class AAX_VCollection final : public AAX_ICollection
{
public:
  // host: the host's IACFUnknown as ACFRegisterPlugin receives it (may be null, or offer no
  // AAX_IACFDescriptionHost: the wrapper then has no host collection).
  explicit AAX_VCollection(IACFUnknown* host);
  ~AAX_VCollection() override;

  AAX_VCollection(const AAX_VCollection&) = delete;
  AAX_VCollection& operator=(const AAX_VCollection&) = delete;

  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  // The host's plug-in definition for this collection with one reference for the caller, or
  // null (no host collection, or the host gives none).
  IACFUnknown* GetPluginDefinition();

  AAX_IACFCollection* GetHost() const { return mHostCollection; }

private:
  AAX_IACFCollection* mHostCollection = nullptr; // one reference, released by the destructor
  AAX_VOwnedWrappers<AAX_VEffectDescriptor> mDescriptors;
};
