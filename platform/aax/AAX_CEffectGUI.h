// The SDK's base implementation of the editor interface: reference counting, the instance
// reference and the view container. A plug-in's editor derives from it and creates and
// deletes its view in CreateViewContainer and DeleteViewContainer.
#pragma once

#include "AAX_IEffectGUI.h"
#include "AAX_IEffectParameters.h"

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
  AAX_CEffectGUI();
  ~AAX_CEffectGUI() override;

  // IACFUnknown; the last release deletes the object. Host GUI thread.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return InternalAddRef(); }
  acfUInt32 Release() override { return InternalRelease(); }

  AAX_Result Initialize(IACFUnknown* effectParameters) override;
  AAX_Result Uninitialize() override;
  // Deletes an existing view, then creates one in the new container (if any).
  AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) override;
  AAX_Result GetViewSize(AAX_Point* outSize) const override;
  AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

protected:
  // After Initialize has the instance: set up the editor. Default: nothing.
  virtual void CreateViewContents() {}
  // Create the view inside GetViewContainer()->GetPtr(); delete it.
  virtual void CreateViewContainer() {}
  virtual void DeleteViewContainer() {}

  AAX_IEffectParameters* GetEffectParameters() const { return mEffectParameters; }
  AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

private:
  AAX_IEffectParameters* mEffectParameters = nullptr; // one reference held
  AAX_IViewContainer* mViewContainer = nullptr;       // one reference held
};
