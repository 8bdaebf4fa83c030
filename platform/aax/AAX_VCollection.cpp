#include "AAX_VCollection.h"

AAX_VCollection::AAX_VCollection(IACFUnknown* host)
{
  void* descriptionHost = nullptr;
  if (!host || host->QueryInterface(IID_AAX_IACFDescriptionHost, &descriptionHost) != ACF_OK ||
      !descriptionHost)
    return;
  auto* hostInterface = static_cast<AAX_IACFDescriptionHost*>(descriptionHost);
  mHostCollection = hostInterface->NewCollection();
  hostInterface->Release();
}

AAX_VCollection::~AAX_VCollection()
{
  mDescriptors.clear(); // the wrappers only borrow the host objects
  if (mHostCollection) mHostCollection->Release();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
  if (!mHostCollection) return nullptr;
  AAX_IACFEffectDescriptor* hostDescriptor = mHostCollection->NewDescriptor();
  if (!hostDescriptor) return nullptr;
  mDescriptors.push_back(std::make_unique<AAX_VEffectDescriptor>(hostDescriptor));
  return mDescriptors.back().get();
}

AAX_Result AAX_VCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
  if (!mHostCollection) return AAX_ERROR_NULL_OBJECT;
  // Only descriptors made here have a host descriptor behind them that this host knows.
  AAX_IACFEffectDescriptor* hostDescriptor = nullptr;
  for (const auto& made : mDescriptors)
    if (made.get() == descriptor) hostDescriptor = made->GetHostDescriptor();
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
