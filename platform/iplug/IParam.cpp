/*
 * Holds a parameter's definition and its atomic value. Configure* fill fixed-size text fields and
 * the range, then take a clone of the shape. Clamp, Normalize and Denormalize combine the range,
 * the step and the shape. GetDisplay prefers an exact value text, then a custom formatter, then a
 * formatted number.
 */
#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplug
{

namespace
{
void CopyField(char (&field)[kMaxParamNameLength], const char* text)
{
  // Text longer than the field is cut to fit, keeping the terminating zero; null gives an empty
  // field.
  std::snprintf(field, sizeof(field), "%s", text ? text : "");
}
} // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  // With min 0 and max 100, 0.25 gives 25.
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  return (value - param.GetMin()) / param.GetRange();
}

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::ConfigureDouble(const char* name, double defaultValue, double minValue,
                             double maxValue, double step, const char* label, int flags,
                             const char* group, const Shape& shape, int unitCode,
                             DisplayFunc displayFormatter)
{
  // ConfigureInt sets the kind first, so its call here keeps kTypeInt.
  if (mValueKind == kTypeNone) mValueKind = kTypeDouble;
  CopyField(mParamName, name);
  CopyField(mUnitLabel, label);
  CopyField(mGroupName, group);
  mMinValue = minValue;
  // The range is kept at least one step wide: min 0, max 0 and step 1 store max 1.
  mMaxValue = std::max(minValue + step, maxValue);
  mStepSize = step;
  mDefaultValue = defaultValue;
  mUnitCode = unitCode;
  mFlags = flags;
  mDisplayFormatter = std::move(displayFormatter);
  // Runs after the range, step and flags are stored, so the default is clamped and stepped by the
  // new definition.
  Set(defaultValue);

  mDecimals = 0;
  // Counts the decimal places needed to make the step whole, up to 6: step 0.5 gives 1.
  for (double scaled = step; scaled != std::floor(scaled) && mDecimals < 6; scaled *= 10.0)
    ++mDecimals;

  mShape = shape.Clone();
  mShape->Bind(*this);
}

void IParam::ConfigureInt(const char* name, int defaultValue, int minValue, int maxValue,
                          const char* label, int flags, const char* group)
{
  if (mValueKind == kTypeNone) mValueKind = kTypeInt;
  ConfigureDouble(name, double(defaultValue), double(minValue), double(maxValue), 1.0, label,
                  flags | kFlagStepped, group, ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::AddValueText(double value, const char* text)
{
  ValueText entry{value, {}};
  std::snprintf(entry.mText, sizeof(entry.mText), "%s", text ? text : "");
  mValueTexts.push_back(entry);
}

double IParam::ClampValue(double value) const
{
  // Rounding comes first, so a rounded value beyond the range is pulled back to the limit.
  if (mFlags & kFlagStepped) value = std::round(value / mStepSize) * mStepSize;
  if (value < mMinValue) value = mMinValue;
  if (value > mMaxValue) value = mMaxValue;
  return value;
}

double IParam::NormalizeValue(double value) const
{
  const double normalized = mShape->ValueToNormalized(ClampValue(value), *this);
  // This final clamp keeps shapes that overshoot within 0..1.
  return std::clamp(normalized, 0.0, 1.0);
}

double IParam::DenormalizeValue(double normalized) const
{
  return ClampValue(mShape->NormalizedToValue(normalized, *this));
}

const char* IParam::GetValueText(double value) const
{
  for (const ValueText& entry : mValueTexts)
    if (entry.mValue == value) return entry.mText;
  return nullptr;
}

std::string IParam::GetDisplay(double value, bool withLabel) const
{
  // A matched text returns at once, so no unit label is added to it.
  if (const char* text = GetValueText(value)) return text;

  std::string display;
  if (mDisplayFormatter)
  {
    mDisplayFormatter(value, display);
  }
  else
  {
    // Negation comes before the sign test, so with both flags 3 shows as -3 and -3 shows as +3;
    // zero never gets a sign.
    if (mFlags & kFlagNegateDisplay) value = -value;
    char number[64];
    const char* sign = (mFlags & kFlagSignDisplay) && value > 0.0 ? "+" : "";
    if (mValueKind == kTypeInt || mValueKind == kTypeBool || mValueKind == kTypeEnum)
      std::snprintf(number, sizeof(number), "%s%.0f", sign, std::round(value) + 0.0);
    else
      std::snprintf(number, sizeof(number), "%s%.*f", sign, mDecimals, value);
    display = number;
  }
  // The label also follows a formatter's text.
  if (withLabel && mUnitLabel[0] != '\0')
  {
    display += ' ';
    display += mUnitLabel;
  }
  return display;
}

} // namespace iplug
