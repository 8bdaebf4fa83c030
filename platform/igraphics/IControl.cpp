/*
 * Keeps a control's value, dirty flag and parameter binding. SetValue only limits and stores the
 * value; the two public setters differ in whether SetDirty also sends it to the bound parameter
 * and runs the action function.
 */
#include "IControl.h"

#include <algorithm>

#include "IGEditorDelegate.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mActionHandler(std::move(actionFunc)), mRECT(bounds), mParamIdx(paramIdx)
{
}

void IControl::SetValue(double normalizedValue)
{
  // A NaN is kept out: the value drives frame numbers and drag arithmetic.
  mValue = normalizedValue == normalizedValue ? std::clamp(normalizedValue, 0.0, 1.0) : 0.0;
}

void IControl::SetValueFromDelegate(double normalizedValue)
{
  SetValue(normalizedValue);
  SetDirty(false);
}

void IControl::SetValueFromUserInput(double normalizedValue)
{
  SetValue(normalizedValue);
  SetDirty(true);
}

void IControl::SetDirty(bool triggerAction)
{
  mDirty = true;
  if (!triggerAction) return;
  IGEditorDelegate* delegate = GetDelegate();
  // Only an index above kNoParameter and below NParams is sent. The parameter is set before the
  // action runs, so the action reads the new value through GetParam.
  if (delegate && mParamIdx > kNoParameter && mParamIdx < delegate->NParams())
    delegate->SetParamValueFromEditor(mParamIdx, mValue);
  if (mActionHandler) mActionHandler(this);
}

const IParam* IControl::GetParam() const
{
  IGEditorDelegate* delegate = GetDelegate();
  if (!delegate || mParamIdx <= kNoParameter || mParamIdx >= delegate->NParams()) return nullptr;
  return delegate->GetParam(mParamIdx);
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  mDirty = true;
}

IGEditorDelegate* IControl::GetDelegate() const
{
  return mGraphics ? mGraphics->GetDelegate() : nullptr;
}

void IControl::SetGraphics(IGraphics* graphics, int tag, const char* group)
{
  mGraphics = graphics;
  mTag = tag;
  // Only the pointer is kept, so the group string must outlive the control.
  mGroup = group ? group : "";
}

} // namespace igraphics
} // namespace iplug
