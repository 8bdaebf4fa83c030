// The value bubble, the action function that shows it, and the graphics object's bubble
// entry points.
#include <algorithm>
#include <memory>

#include "IControls.h"
#include "IGraphics.h"
#include "IParam.h"

namespace iplug
{
namespace igraphics
{

namespace
{
// The smallest content box of a value bubble.
constexpr IRECT kMinimumValueBubbleContent{0.0f, 0.0f, 50.0f, 20.0f};
} // namespace

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor,
                               const IColor& outlineColor, float cornerRadius)
    : IControl(IRECT()), mText(text), mFillColor(fillColor), mOutlineColor(outlineColor),
      mCornerRadius(cornerRadius)
{
  // Hidden until ShowBubble is called, and ignoring the mouse so it never takes a hit from the
  // control beneath it.
  mHide = true;
  mIgnoreMouse = true;
}

void IBubbleControl::Draw(IGraphics& g)
{
  if (mHide || mRECT.Empty()) return;
  g.FillRoundRect(mFillColor, mRECT, mCornerRadius);
  g.DrawRoundRect(mOutlineColor, mRECT, mCornerRadius);
  g.DrawText(mText, mString.c_str(), mRECT);
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                                const IRECT& minimumContentBounds)
{
  mCaller = caller;
  mString = str ? str : "";

  float textWidth = 0.0f;
  float textHeight = 0.0f;
  // Without a graphics object the text measures 0 x 0, and the box is the padding or the minimum.
  // Example: a text of 30 x 12 gives w = max(38, 50) = 50 and h = max(20, 20) = 20.
  if (mGraphics) mGraphics->MeasureText(mText, mString.c_str(), textWidth, textHeight);
  const float w = std::max(textWidth + 2.0f * kPadding, minimumContentBounds.W());
  const float h = std::max(textHeight + 2.0f * kPadding, minimumContentBounds.H());

  // Example: Vertical at (100, 60) with a 50 x 20 box gives (75, 40, 125, 60).
  IRECT box = dir == EDirection::Vertical ? IRECT(x - 0.5f * w, y - h, x + 0.5f * w, y)
                                          : IRECT(x, y - 0.5f * h, x + w, y + 0.5f * h);
  // Inside the editor: a box that would stick out over an edge is moved in.
  if (mGraphics)
  {
    const float right = static_cast<float>(mGraphics->Width());
    const float bottom = static_cast<float>(mGraphics->Height());
    // Right and bottom are moved in first, then left and top, so a box larger than the editor ends
    // at the left and top edges. Example: with an editor 300 wide, R 320 shifts the box by -20.
    const float dx = box.R > right ? right - box.R : 0.0f;
    const float dy = box.B > bottom ? bottom - box.B : 0.0f;
    box = box.GetTranslated(dx, dy);
    box = box.GetTranslated(box.L < 0.0f ? -box.L : 0.0f, box.T < 0.0f ? -box.T : 0.0f);
  }
  SetRECT(box);
  mHide = false;
  // Only a redraw: false keeps the bubble from running SetDirty's parameter and action step.
  SetDirty(false);
}

void IBubbleControl::HideBubble(const IControl* caller)
{
  // A bubble showing for another control stays, and one already hidden is not redrawn.
  if (mHide || caller != mCaller) return;
  mHide = true;
  mCaller = nullptr;
  SetDirty(false);
}

void HideBubblesOf(IGraphics& g, const IControl* caller)
{
  for (int i = 0; i < g.NBubbleControls(); ++i)
  {
    // Entries that are not value bubbles are skipped.
    if (auto* bubble = dynamic_cast<IBubbleControl*>(g.GetBubbleControl(i)))
      bubble->HideBubble(caller);
  }
}

void ShowValueBubbleAction(IControl* caller)
{
  const IParam* param = caller ? caller->GetParam() : nullptr;
  IGraphics* g = caller ? caller->GetUI() : nullptr;
  // An unbound control, one without a delegate, or one not yet attached ends here.
  if (!param || !g) return;
  // The value the control shows, as the parameter displays it.
  const std::string text = param->GetDisplay(param->DenormalizeValue(caller->GetValue()), true);
  const IRECT& bounds = caller->GetRECT();
  // Vertical puts the box above the control's top edge, centred on it.
  g->ShowBubbleControl(caller, bounds.MW(), bounds.T, text.c_str(), EDirection::Vertical,
                       kMinimumValueBubbleContent);
}

// ---- IGraphics entry points ----------------------------------------------------------------

void IGraphics::AddValueBubble(const IText& text)
{
  // Default text, white fill, black outline and corner radius 5.
  AttachBubbleControl(std::make_unique<IBubbleControl>(text).release());
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const char* str,
                                  EDirection dir, IRECT minimumContentBounds)
{
  // Only the first bubble is shown; with no bubbles the call does nothing.
  if (NBubbleControls() == 0) return;
  if (auto* bubble = dynamic_cast<IBubbleControl*>(GetBubbleControl(0)))
    bubble->ShowBubble(caller, x, y, str, dir, minimumContentBounds);
}

} // namespace igraphics
} // namespace iplug
