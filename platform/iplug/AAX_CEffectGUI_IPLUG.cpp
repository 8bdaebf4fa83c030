/*
 * Binds the AAX editor object to its IPlugAAX instance and shows that instance's IGraphics editor
 * in the host's view container. CreateViewContents finds the instance, CreateViewContainer opens
 * the editor and installs two handlers, DeleteViewContainer closes it, GetViewSize reports the
 * size and TimerWakeup pumps the window. Every method does nothing when no instance was found.
 */
#include "AAX_CEffectGUI_IPLUG.h"

#include <mutex>

#include "IGraphics.h"
#include "IPlugAAX.h"
#include "IPlugAAX_Procs.h"

namespace iplug
{

namespace
{
// Each set flag of the IMouseMod adds its own AAX modifier bit, so with no flag set the result is
// AAX_eModifiers_None.
uint32_t AAXModifiersOf(const igraphics::IMouseMod& mod)
{
  uint32_t modifiers = AAX_eModifiers_None;
  if (mod.S) modifiers |= AAX_eModifiers_Shift;
  if (mod.C) modifiers |= AAX_eModifiers_Control;
  if (mod.A) modifiers |= AAX_eModifiers_Option;
  if (mod.R) modifiers |= AAX_eModifiers_SecondaryButton;
  return modifiers;
}
} // namespace

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  // Uninitialize runs here rather than in the base destructor because, during the base destructor,
  // virtual calls no longer reach this class's DeleteViewContainer.
  Uninitialize();
}

void AAX_CEffectGUI_IPLUG::CreateViewContents()
{
  // Stays null when the effect parameters are not an IPlugAAX, and every other method checks for
  // that.
  mPlug = dynamic_cast<IPlugAAX*>(GetEffectParameters());
}

void AAX_CEffectGUI_IPLUG::CreateViewContainer()
{
  AAX_IViewContainer* container = GetViewContainer();
  if (!mPlug || !mPlug->HasEditor() || !container) return;
  mPlug->OpenEditorWindow(container->GetPtr());
  // The lock is taken after opening, and is recursive, so the delegate's own calls under that lock
  // do not deadlock.
  std::lock_guard<std::recursive_mutex> lock(mPlug->GetEditorLock());
  igraphics::IGraphics* ui = mPlug->GetUI();
  if (!ui) return;
  IPlugAAX* plug = mPlug;
  // The handlers copy the container and instance pointers rather than capturing this.
  ui->SetHostViewHandlers(
      [container, plug](int paramIdx, const igraphics::IMouseMod& mod)
      {
        // The host's AAX_SUCCESS means it took the click, which the editor sees as true.
        return container->HandleParameterMouseDown(plug->GetAAXParamID(paramIdx),
                                                   AAXModifiersOf(mod)) == AAX_SUCCESS;
      },
      [container](int width, int height)
      {
        AAX_Point size;
        size.horz = static_cast<float>(width);
        size.vert = static_cast<float>(height);
        container->SetViewSize(size);
      });
}

void AAX_CEffectGUI_IPLUG::DeleteViewContainer()
{
  if (mPlug) mPlug->CloseEditorWindow();
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* outSize) const
{
  // The output is zeroed first, so a missing instance or editor reports 0 x 0 with success.
  if (!outSize) return AAX_ERROR_NULL_OBJECT;
  *outSize = AAX_Point{};
  if (!mPlug || !mPlug->HasEditor()) return AAX_SUCCESS;
  std::lock_guard<std::recursive_mutex> lock(mPlug->GetEditorLock());
  if (const igraphics::IGraphics* ui = mPlug->GetUI())
  {
    outSize->horz = static_cast<float>(ui->WindowWidth());
    outSize->vert = static_cast<float>(ui->WindowHeight());
  }
  else
  {
    outSize->horz = static_cast<float>(mPlug->GetEditorWidth());
    outSize->vert = static_cast<float>(mPlug->GetEditorHeight());
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
  if (mPlug)
    if (igraphics::IGraphics* ui = mPlug->GetUI()) ui->ProcessEvents();
  return AAX_SUCCESS;
}

} // namespace iplug

// Procedure 1 of the effect description: a new editor object, not yet bound to an instance.
AAX_IEffectGUI* CreateEffectGuiProc()
{
  return new iplug::AAX_CEffectGUI_IPLUG();
}
