// The editor interface of an effect: what the host holds for an instance's editor view.
// The host makes the object through the effect's GUI creation procedure, initialises it with
// the instance's effect-parameters object, attaches it to a view container to show the
// view, and pumps it from its GUI thread. Every call: the host's GUI thread.
#pragma once

#include "AAX_IViewContainer.h"
#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IEffectGUI{0x4141585F'47554920ull};

class AAX_IEffectGUI : public IACFUnknown
{
public:
  // effectParameters: the instance (answers QueryInterface for IID_AAX_IEffectParameters).
  // The editor keeps a reference until Uninitialize.
  virtual AAX_Result Initialize(IACFUnknown* effectParameters) = 0;
  // Removes an open view and drops the instance.
  virtual AAX_Result Uninitialize() = 0;
  // Shows the view inside the container's parent window; null removes the view.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) = 0;
  // The view's size in window pixels (the default size while no view is open).
  virtual AAX_Result GetViewSize(AAX_Point* outSize) const = 0;
  // The host's periodic GUI call: the view handles its pending window events, ticks and
  // drawing here. Call it every time the host's GUI loop turns, and at least 60 times a
  // second while a view is open.
  virtual AAX_Result TimerWakeup() = 0;
};
