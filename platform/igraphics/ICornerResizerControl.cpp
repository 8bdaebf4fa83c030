// The corner handle that scales the editor, and the graphics object's entry point for it.
#include <algorithm>
#include <memory>

#include "IControls.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size,
                                             const IColor& color, const IColor& mouseOverColor,
                                             const IColor& dragColor)
    : IControl(HandleRect(graphicsBounds, size)), mSize(size), mColor(color),
      mMouseOverColor(mouseOverColor), mDragColor(dragColor)
{
}

IRECT ICornerResizerControl::HandleRect(const IRECT& graphicsBounds, float size)
{
  // One pixel in from the right and bottom edges, size - 2 pixels square.
  return IRECT(graphicsBounds.R - size + 1.0f, graphicsBounds.B - size + 1.0f,
               graphicsBounds.R - 1.0f, graphicsBounds.B - 1.0f);
}

const IColor& ICornerResizerControl::GetCurrentColor() const
{
  if (mDragging) return mDragColor;
  return mHovered ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  if (mHide) return;
  g.FillTriangle(GetCurrentColor(), mRECT.R, mRECT.T, mRECT.R, mRECT.B, mRECT.L, mRECT.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mDragging = true;
  mPressX = x;
  mPressY = y;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  IGraphics* g = mGraphics;
  if (!g || !mDragging || g->GetResizerMode() != EUIResizerMode::Scale) return;
  // The press lies inside the handle, so both press coordinates are positive. x and y are
  // logical at the current scale, so the ratio times the current scale is the scale that
  // puts the handle under the pointer again.
  const float ratio = std::min(x / mPressX, y / mPressY);
  // A pointer left of or above the editor's origin asks for the smallest scale.
  const float scale = std::max(g->GetDrawScale() * ratio, g->GetMinScale());
  g->Resize(g->Width(), g->Height(), scale);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (mHovered) return;
  mHovered = true;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseOut()
{
  if (!mHovered) return;
  mHovered = false;
  SetDirty(false);
}

void ICornerResizerControl::OnResize()
{
  if (!mGraphics) return;
  SetRECT(HandleRect(IRECT(0.0f, 0.0f, static_cast<float>(mGraphics->Width()),
                           static_cast<float>(mGraphics->Height())),
                     mSize));
  SetDirty(false);
}

// ---- IGraphics entry point -----------------------------------------------------------------

void IGraphics::AddCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                                 const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  const IRECT bounds(0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height()));
  AttachCornerResizer(
      std::make_unique<ICornerResizerControl>(bounds, size, color, mouseOverColor, dragColor)
          .release(),
      sizeMode, layoutOnResize);
}

} // namespace igraphics
} // namespace iplug
