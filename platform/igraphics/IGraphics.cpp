/*
 * Holds the editor's geometry, owns its controls and routes mouse events to them. Geometry changes
 * arrive from IGEditorDelegate::ResizeEditorGraphics through SetSizeAndScale, which updates the
 * values at once and leaves the window resize as a flag that the platform collects with
 * TakePendingWindowResize. Controls live in three owners: the ordered list, the single corner
 * handle and the bubbles. ForAllControls visits them in that order. A press captures the hit
 * control and, on a parameter control, opens a host gesture that the matching release closes
 * through mTouchedParam.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>

#include "IGEditorDelegate.h"

namespace iplug
{
namespace igraphics
{

// The draw-scale range is fixed here once: a scale of 1.5 allows 0.75 to 3, and no code in this
// file changes the range again.
IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : mDelegate(&delegate), mSurfaceWidth(width), mSurfaceHeight(height), mFPS(fps),
      mDrawScale(scale), mMinScale(scale / 2.0f), mMaxScale(scale * 2.0f)
{
}

IGraphics::~IGraphics()
{
  DeleteAllControls();
}

void IGraphics::DeleteAllControls()
{
  // The capture and hover pointers point into the owned controls, so they are dropped before the
  // lists free what they point at.
  mMouseCapture = nullptr;
  mMouseOver = nullptr;
  mBubbleControls.clear();
  mCornerResizer.reset();
  mControls.clear();
}

// ---- Geometry ---------------------------------------------------------------------------

float IGraphics::ClampDrawScale(float scale) const
{
  // E.g. NaN, infinity, 0 or -1 keep the current scale; with a range of 0.5 to 2, a request of 3
  // gives 2.
  if (!std::isfinite(scale) || scale <= 0.0f) return mDrawScale;
  return std::clamp(scale, mMinScale, mMaxScale);
}

void IGraphics::Resize(int width, int height, float scale)
{
  // Routed through the delegate, which limits the size and scale before it calls SetSizeAndScale
  // back.
  mDelegate->ResizeEditorGraphics(width, height, scale, true);
}

void IGraphics::SetSizeAndScale(int width, int height, float scale, bool resizePlatformWindow)
{
  // Width and height are taken as given, because the delegate has already limited them.
  mSurfaceWidth = width;
  mSurfaceHeight = height;
  mDrawScale = ClampDrawScale(scale);
  // A resize never runs the layout again here: this toolkit's editors are laid out once,
  // whatever mRelayoutOnResize says, and their controls follow through OnResize.
  ForAllControls(
      [](IControl& control)
      {
        control.OnResize();
        control.SetDirty(false);
      });
  // Only a flag: the platform window is resized later on the GUI thread, so this may run on the
  // host thread.
  if (resizePlatformWindow) mPendingWindowResize = true;
}

void IGraphics::SetScreenScale(float scale)
{
  // An unchanged scale returns early, so the controls do not fetch their pictures again for
  // nothing.
  if (!std::isfinite(scale) || scale <= 0.0f || scale == mScreenScale) return;
  mScreenScale = scale;
  ForAllControls(
      [](IControl& control)
      {
        control.OnRescale();
        control.SetDirty(false);
      });
  // Window pixels are the logical size times the draw scale times the screen scale, so the window
  // must follow even when the logical geometry is unchanged.
  mPendingWindowResize = true;
}

bool IGraphics::TakePendingWindowResize()
{
  // The flag is read and cleared together, so each request is served by one window resize.
  const bool pending = mPendingWindowResize;
  mPendingWindowResize = false;
  return pending;
}

void IGraphics::TellHostViewSize()
{
  // The host gets window pixels: e.g. 300 logical at draw scale 1.5 and screen scale 2 gives 900.
  // Nothing is sent when no handler is set.
  if (mHostViewResized) mHostViewResized(WindowWidth(), WindowHeight());
}

void IGraphics::SetHostViewHandlers(ParamMouseDownFunc paramMouseDown, ViewResizedFunc viewResized)
{
  mHostParamMouseDown = std::move(paramMouseDown);
  mHostViewResized = std::move(viewResized);
}

void* IGraphics::OpenPlatformWindow(void* parent)
{
  // The base class has no window, so parent is ignored, but the layout still runs and the graphics
  // object alone gets its controls.
  mDelegate->RunEditorLayout();
  return nullptr;
}

// ---- Controls ---------------------------------------------------------------------------

// Binds a control that this object now owns and runs its attach hooks.
IControl* IGraphics::BindControl(IControl* control, int tag, const char* group)
{
  // The graphics object, tag and group are set before OnInit and OnAttached, so the hooks already
  // see them.
  control->SetGraphics(this, tag, group);
  control->OnInit();
  control->OnAttached();
  return control;
}

// Ownership is taken before the list grows, so a failed growth frees the control.
IControl* IGraphics::AddControl(IControl* control, int tag, const char* group)
{
  std::unique_ptr<IControl> owned(control);
  mControls.push_back(std::move(owned));
  // Bound only after it is listed, so the hooks run on a control that is already owned.
  return BindControl(control, tag, group);
}

IControl* IGraphics::AttachBackground(IControl* control)
{
  std::unique_ptr<IControl> owned(control);
  // Index 0 is drawn first and hit-tested last, so every other control covers it; the indices of
  // controls added earlier each shift up by one.
  mControls.insert(mControls.begin(), std::move(owned));
  return BindControl(control, kNoTag, "");
}

IControl* IGraphics::AttachCornerResizer(IControl* control, EUIResizerMode sizeMode,
                                         bool layoutOnResize)
{
  // Only one corner handle exists: a second one is deleted, and the first keeps its resize mode
  // and relayout flag.
  if (mCornerResizer)
  {
    delete control;
    return mCornerResizer.get();
  }
  mCornerResizer.reset(control);
  mGUISizeMode = sizeMode;
  mRelayoutOnResize = layoutOnResize;
  return BindControl(control, kNoTag, "");
}

IControl* IGraphics::AttachBubbleControl(IControl* control)
{
  std::unique_ptr<IControl> owned(control);
  // Bubbles are drawn after the handle but are never hit-tested, because HitTest sees only the
  // handle and mControls.
  mBubbleControls.push_back(std::move(owned));
  return BindControl(control, kNoTag, "");
}

IControl* IGraphics::GetControl(int index) const
{
  return index >= 0 && index < NControls() ? mControls[static_cast<size_t>(index)].get() : nullptr;
}

IControl* IGraphics::GetBubbleControl(int index) const
{
  return index >= 0 && index < NBubbleControls() ? mBubbleControls[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func) const
{
  // This order is the drawing order, so the handle is drawn over the controls and the bubbles over
  // both.
  for (const auto& control : mControls)
    func(*control);
  if (mCornerResizer) func(*mCornerResizer);
  for (const auto& bubble : mBubbleControls)
    func(*bubble);
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControls([](IControl& control) { control.SetDirty(false); });
}

bool IGraphics::IsDirty() const
{
  bool dirty = false;
  // Every control is visited, but once one is dirty the rest are not asked.
  ForAllControls([&dirty](IControl& control) { dirty = dirty || control.IsDirty(); });
  return dirty;
}

// ---- Mouse routing ----------------------------------------------------------------------

namespace
{
bool Hittable(const IControl& control, float x, float y)
{
  // Hidden controls and those that ignore the mouse are passed over, so the press falls through to
  // the control below.
  return !control.IsHidden() && !control.GetIgnoreMouse() && control.IsHit(x, y);
}
} // namespace

// The corner handle lies above every control; among the controls the last added is on top.
static IControl* HitTest(const std::unique_ptr<IControl>& resizer,
                         const std::vector<std::unique_ptr<IControl>>& controls, float x, float y)
{
  if (resizer && Hittable(*resizer, x, y)) return resizer.get();
  // Reverse order: the last control added is on top, and the background at index 0 is tried last.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    if (Hittable(**it, x, y)) return it->get();
  return nullptr;
}

// A parameter index the delegate knows, or kNoParameter.
static int BoundParam(const IControl& control, const IGEditorDelegate& delegate)
{
  const int paramIdx = control.GetParamIdx();
  // An index not above kNoParameter or not below NParams() counts as no parameter, so no gesture
  // starts for a parameter the delegate lacks.
  return paramIdx > kNoParameter && paramIdx < delegate.NParams() ? paramIdx : kNoParameter;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  IControl* control = HitTest(mCornerResizer, mControls, x, y);
  if (!control) return;
  const int paramIdx = BoundParam(*control, *mDelegate);
  if (paramIdx != kNoParameter)
  {
    // When the host takes the click, nothing is captured and no gesture begins, so the release
    // that follows ends nothing.
    if (mHostParamMouseDown && mHostParamMouseDown(paramIdx, mod)) return; // the host's click
    // The gesture opens before the control handles the press, so a value it sets on the press
    // already falls inside the gesture.
    mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
    // Kept so that the release ends the same parameter the press began.
    mTouchedParam = paramIdx;
  }
  mMouseCapture = control;
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* control = mMouseCapture;
  // The capture is cleared before the control's handler runs, so any drag arriving during that
  // handler goes nowhere.
  mMouseCapture = nullptr;
  if (control) control->OnMouseUp(x, y, mod);
  if (mTouchedParam != kNoParameter)
  {
    const int paramIdx = mTouchedParam;
    // Reset before the End call so the gesture is ended only once.
    mTouchedParam = kNoParameter;
    mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
  }
  // The hover is recomputed at the release point, because the pointer may have left the pressed
  // control during the drag.
  OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // Without a capture (no press, or a press the host took) the drag is dropped.
  if (mMouseCapture) mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  if (mMouseCapture) return; // a wheel step during a press belongs to nobody
  IControl* control = HitTest(mCornerResizer, mControls, x, y);
  if (!control) return;
  const int paramIdx = BoundParam(*control, *mDelegate);
  // A wheel step is one whole gesture: begin, the control's change, then end.
  if (paramIdx != kNoParameter) mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  control->OnMouseWheel(x, y, mod, d);
  if (paramIdx != kNoParameter) mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (!mMouseOverEnabled) return;
  IControl* control = HitTest(mCornerResizer, mControls, x, y);
  // Moving from one control to another, or to empty space, sends OnMouseOut to the old control
  // first; the same control gets OnMouseOver again on each move, without an out.
  if (control != mMouseOver) OnMouseOut();
  mMouseOver = control;
  if (!control) return;
  control->SetMouseIsOver(true);
  control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  IControl* control = mMouseOver;
  // Cleared before the handler runs, so a nested OnMouseOut finds nothing to do.
  mMouseOver = nullptr;
  if (!control) return;
  control->SetMouseIsOver(false);
  control->OnMouseOut();
}

} // namespace igraphics
} // namespace iplug
