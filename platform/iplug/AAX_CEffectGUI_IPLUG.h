// The framework's AAX editor object: shows the plug-in's IGraphics editor in the host's view
// container, offers parameter clicks to the host, tells the host the view's size, and lets
// the host pump the editor window. Every call: the host's GUI thread.
#pragma once

#include "AAX_CEffectGUI.h"

namespace iplug
{

class IPlugAAX;

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI
{
public:
  AAX_CEffectGUI_IPLUG() = default;
  // Closes an open editor before the base goes (its hooks are no longer ours then).
  ~AAX_CEffectGUI_IPLUG() override;

  // The open editor's window size, else the editor's default size from the configuration.
  AAX_Result GetViewSize(AAX_Point* outSize) const override;
  // Pumps the open editor window: its input, ticks and drawing.
  AAX_Result TimerWakeup() override;

protected:
  void CreateViewContents() override;
  // Opens the editor inside the container's parent window (when the plug-in has one).
  void CreateViewContainer() override;
  // Closes the editor; the plug-in keeps its geometry for the next opening.
  void DeleteViewContainer() override;

private:
  IPlugAAX* mPlug = nullptr; // the instance behind the effect parameters; not owned
};

} // namespace iplug
