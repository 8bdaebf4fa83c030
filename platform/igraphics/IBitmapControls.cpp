// Picture controls drawn from film strips: the plain picture (the background), the knob and
// the switch, and the graphics object's background entry point.
#include <algorithm>
#include <memory>

#include "IControls.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

int FrameForValue(double normalizedValue, int nFrames)
{
  // A single picture, or none, always shows frame 1; this also keeps N - 1 from being zero or
  // negative in the formula below.
  if (nFrames < 2) return 1;
  // Example: value 0.5 with 5 frames gives int(0.5 x 4 + 0.5) + 1 = int(2.5) + 1 = 3, and value
  // 0.2 gives int(1.3) + 1 = 2.
  const int frame = static_cast<int>(normalizedValue * (nFrames - 1) + 0.5) + 1;
  // A value outside 0..1 would otherwise pick a frame the strip does not have.
  return std::clamp(frame, 1, nFrames);
}

// ---- IBitmapControl ------------------------------------------------------------------------

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRECT(x, y, x + static_cast<float>(bitmap.FrameWidth()),
                     y + static_cast<float>(bitmap.FrameHeight())),
               paramIdx),
      mBitmap(bitmap)
{
}

void IBitmapControl::Draw(IGraphics& g)
{
  if (mHide || !mBitmap.IsValid()) return;
  // Centred at the frame's own size, so a rectangle changed through SetRECT moves the picture but
  // never stretches it.
  const IRECT dest = mRECT.GetCentredInside(static_cast<float>(mBitmap.FrameWidth()),
                                            static_cast<float>(mBitmap.FrameHeight()));
  g.DrawBitmapFrame(mBitmap, dest, GetFrame());
}

void IBitmapControl::OnRescale()
{
  // The scaled copy replaces mBitmap, so Draw and GetFrame use it from then on; without a graphics
  // object the old picture stays.
  if (mGraphics && mBitmap.IsValid()) mBitmap = mGraphics->GetScaledBitmap(mBitmap);
}

// ---- IBKnobControl -------------------------------------------------------------------------

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IBitmapControl(x, y, bitmap, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IBKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // OnMouseUp shows the pointer again, so it stays hidden for the whole drag.
  if (mGraphics) mGraphics->HideMouseCursor(true);
}

void IBKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (!mGraphics) return;
  mGraphics->HideMouseCursor(false);
  // Ends the gesture, hiding a bubble the action function showed for this knob during the drag.
  HideBubblesOf(*mGraphics, this);
}

void IBKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  const bool vertical = mDirection == EDirection::Vertical;
  const double length = vertical ? mRECT.H() : mRECT.W();
  // Fine mode multiplies the gearing. Example: a vertical knob 40 high with gearing 4 turns by 16
  // / (40 x 4) = 0.1 for 16 pixels upwards, and by 0.01 with Shift.
  const double gearing = (mod.S || mod.C) ? mGearing * kFineFactor : mGearing;
  // A knob without a picture has no length, and a zero gearing no travel: nothing to turn.
  if (!(length > 0.0) || !(gearing > 0.0)) return;
  // Window y grows downwards; moving up turns the knob up.
  const double movement = vertical ? -dY : dX;
  ChangeValueBy(movement / (length * gearing));
}

void IBKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  // Example: 3 notches give 0.03, or 0.003 with Shift or Ctrl.
  const double step = (mod.S || mod.C) ? kWheelStep / kFineFactor : kWheelStep;
  ChangeValueBy(d * step);
}

void IBKnobControl::OnMouseOut()
{
  if (mGraphics) HideBubblesOf(*mGraphics, this);
}

void IBKnobControl::ChangeValueBy(double delta)
{
  const double before = GetValue();
  SetValue(before + delta);
  // Compared after SetValue's limit, so turning at the end of the range sends no parameter change
  // and runs no action.
  if (GetValue() != before) SetDirty(true);
}

// ---- IBSwitchControl -----------------------------------------------------------------------

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx)
{
}

void IBSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const int n = mBitmap.N();
  // Example: with 3 frames the step is 0.5, so presses go 0, 0.5, 1, then 1.5 wraps to 0; with a
  // single frame the step is 1.
  const double step = n > 1 ? 1.0 / (n - 1) : 1.0;
  double next = GetValue() + step;
  // The 0.001 margin lets a sum of steps that lands just above 1 count as the last position
  // instead of wrapping.
  if (next > 1.001) next = 0.0;
  // A gesture: the bound parameter is set and the action function runs on every press.
  SetValueFromUserInput(next);
}

void IBSwitchControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (mGraphics) HideBubblesOf(*mGraphics, this);
}

// ---- IGraphics entry point -----------------------------------------------------------------

void IGraphics::AddBackgroundBitmap(const char* name)
{
  const IBitmap bitmap = LoadBitmapResource(name, 1, false);
  // One frame at (0, 0) with no parameter, so the rectangle is the picture's size and
  // FrameForValue always gives frame 1.
  AttachBackground(std::make_unique<IBitmapControl>(0.0f, 0.0f, bitmap).release());
}

} // namespace igraphics
} // namespace iplug
