/*
 * Owns the editor's graphics object from open to close, under the recursive editor lock. Opening
 * builds it through the factory, reapplies the size and scale kept at the last close, then sends
 * every parameter value to the controls. Closing keeps the size and scale, then deletes the
 * object.
 */
#include "IGEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock);
  if (!mGraphics) return;
  IGraphics* graphics = mGraphics;
  // Cleared before the window closes, so calls back into the delegate during closing find no
  // editor.
  mGraphics = nullptr;
  graphics->ClosePlatformWindow();
  delete graphics;
}

IGraphics* IGEditorDelegate::BuildEditorGraphics()
{
  // Built only once; later calls return the existing object.
  if (!mGraphics && mGraphicsFactory) mGraphics = mGraphicsFactory();
  return mGraphics;
}

void IGEditorDelegate::RunEditorLayout()
{
  if (mGraphics && mLayoutHandler) mLayoutHandler(mGraphics);
}

void* IGEditorDelegate::OpenEditorWindow(void* parent)
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock);
  if (mGraphics) return mGraphics->GetWindow(); // already open
  if (!BuildEditorGraphics()) return nullptr;   // no make-graphics function: no editor
  // A NaN scale counts as non-zero here; the resize then keeps the current scale.
  if (mKeptWidth != 0 && mKeptHeight != 0 && mKeptScale != 0.0f)
    ResizeEditorGraphics(mKeptWidth, mKeptHeight, mKeptScale, true);
  // The kept size is applied first, so the layout runs at it.
  void* window = mGraphics->OpenPlatformWindow(parent); // runs the layout
  // Runs after the layout, so the controls it created show current values.
  SendAllParameterValuesToUI();
  return window;
}

void IGEditorDelegate::CloseEditorWindow()
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock);
  if (!mGraphics) return;
  IGraphics* graphics = mGraphics;
  // Kept for the next open; before any close they are 0, and the graphics keep their own size.
  mKeptWidth = graphics->Width();
  mKeptHeight = graphics->Height();
  mKeptScale = graphics->GetDrawScale();
  mGraphics = nullptr;
  graphics->ClosePlatformWindow();
  delete graphics;
}

void IGEditorDelegate::ResizeEditorGraphics(int width, int height, float scale,
                                            bool resizePlatformWindow)
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock);
  if (!mGraphics) return;
  // Limits of 0 (a configuration without them) leave that side unlimited.
  if (GetMaxWidth() > 0) width = std::clamp(width, GetMinWidth(), GetMaxWidth());
  if (GetMaxHeight() > 0) height = std::clamp(height, GetMinHeight(), GetMaxHeight());
  scale = mGraphics->ClampDrawScale(scale); // not finite or not positive: the current one
  // An unchanged size and scale makes no call, so the window is not resized again.
  if (width == mGraphics->Width() && height == mGraphics->Height() &&
      scale == mGraphics->GetDrawScale())
    return;
  mGraphics->SetSizeAndScale(width, height, scale, resizePlatformWindow);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock);
  if (!mGraphics || paramIdx < 0 || paramIdx >= NParams()) return;
  // Every control bound to this index gets the same normalised value.
  const double normalizedValue = normalized ? value : GetParam(paramIdx)->NormalizeValue(value);
  mGraphics->ForAllControls(
      [paramIdx, normalizedValue](IControl& control)
      {
        if (control.GetParamIdx() == paramIdx) control.SetValueFromDelegate(normalizedValue);
      });
}

void IGEditorDelegate::SendAllParameterValuesToUI()
{
  for (int paramIdx = 0; paramIdx < NParams(); ++paramIdx)
    SendParameterValueFromDelegate(paramIdx, GetParam(paramIdx)->Value(), false);
}

} // namespace igraphics
} // namespace iplug
