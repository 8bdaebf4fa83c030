/*
 * Base editor holding one reference to the instance's parameters and one to the host's view
 * container. It calls the derived hooks around them: CreateViewContents after Initialize,
 * CreateViewContainer once a container is held, and DeleteViewContainer before one is released.
 */
#include "AAX_CEffectGUI.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
  Uninitialize();
}

ACFRESULT AAX_CEffectGUI::QueryInterface(const acfIID& iid, void** outInterface)
{
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  if (iid == IID_IACFUnknown || iid == IID_AAX_IEffectGUI)
  {
    *outInterface = static_cast<AAX_IEffectGUI*>(this);
    AddRef();
    return ACF_OK;
  }
  return ACF_E_NOINTERFACE;
}

AAX_Result AAX_CEffectGUI::Initialize(IACFUnknown* effectParameters)
{
  // A second Initialize while an instance is held is refused, like a null argument.
  if (!effectParameters || mEffectParameters) return AAX_ERROR_NULL_OBJECT;
  void* found = nullptr;
  if (effectParameters->QueryInterface(IID_AAX_IEffectParameters, &found) != ACF_OK || !found)
    return AAX_ERROR_NULL_OBJECT;
  mEffectParameters = static_cast<AAX_IEffectParameters*>(found); // the reference it added
  CreateViewContents();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
  // The view goes before the parameters, so DeleteViewContainer still sees them.
  SetViewContainer(nullptr);
  if (mEffectParameters)
  {
    AAX_IEffectParameters* effectParameters = mEffectParameters;
    mEffectParameters = nullptr;
    effectParameters->Release();
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* viewContainer)
{
  if (mViewContainer)
  {
    // DeleteViewContainer runs while the old container is still held.
    DeleteViewContainer();
    AAX_IViewContainer* old = mViewContainer;
    mViewContainer = nullptr;
    old->Release();
  }
  if (!viewContainer) return AAX_SUCCESS;
  // Without parameters a new container is refused, and by then any old view is already gone.
  if (!mEffectParameters) return AAX_ERROR_NULL_OBJECT;
  viewContainer->AddRef();
  mViewContainer = viewContainer;
  CreateViewContainer();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* outSize) const
{
  if (!outSize) return AAX_ERROR_NULL_OBJECT;
  *outSize = AAX_Point{};
  return AAX_SUCCESS;
}
