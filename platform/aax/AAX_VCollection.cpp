/*
 * Wraps the host's description collection for the registration code: each call goes to the host
 * collection when one was obtained, and descriptors are handed out as owned wrappers that
 * AddEffect unwraps back to their host objects.
 */
#include "AAX_VCollection.h"

AAX_VCollection::AAX_VCollection(IACFUnknown* host)
{
  void* descriptionHost = nullptr;
  if (!host || host->QueryInterface(IID_AAX_IACFDescriptionHost, &descriptionHost) != ACF_OK ||
      !descriptionHost)
    return;
  auto* hostInterface = static_cast<AAX_IACFDescriptionHost*>(descriptionHost);
  mHostCollection = hostInterface->NewCollection();
  // QueryInterface handed over a reference to the description host; only the new collection is
  // kept, so that reference is dropped at once.
  hostInterface->Release();
}

AAX_VCollection::~AAX_VCollection()
{
  // Wrappers are destroyed before the host collection is released, so none outlives the collection
  // it points into.
  mDescriptors.Clear(); // the wrappers only borrow the host objects
  if (mHostCollection) mHostCollection->Release();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
  return mHostCollection ? mDescriptors.Adopt(mHostCollection->NewDescriptor()) : nullptr;
}

AAX_Result AAX_VCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
  if (!mHostCollection) return AAX_ERROR_NULL_OBJECT;
  // A descriptor this collection did not make, or null, maps to no host object and is refused
  // here.
  AAX_IACFEffectDescriptor* hostDescriptor = mDescriptors.HostOf(descriptor);
  if (!hostDescriptor) return AAX_ERROR_NULL_OBJECT;
  return mHostCollection->AddEffect(effectID, hostDescriptor);
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name)
{
  return mHostCollection ? mHostCollection->SetManufacturerName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AddPackageName(const char* name)
{
  return mHostCollection ? mHostCollection->AddPackageName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::SetPackageVersion(uint32_t version)
{
  return mHostCollection ? mHostCollection->SetPackageVersion(version) : AAX_ERROR_NULL_OBJECT;
}

IACFUnknown* AAX_VCollection::GetPluginDefinition()
{
  return mHostCollection ? mHostCollection->GetPluginDefinition() : nullptr;
}
