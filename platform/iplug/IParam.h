// A plug-in parameter: its definition (name, range, step, label, display texts) and its
// current value, stored atomically so that any thread reads a whole value.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IPlugConstants.h"

namespace iplug
{

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4
  };

  // Bits of mFlags.
  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1 << 0,
    kFlagStepped = 1 << 1,
    kFlagNegateDisplay = 1 << 2,
    kFlagSignDisplay = 1 << 3
  };

  static constexpr int kUnitCustom = 21; // the unit code a fresh parameter holds

  // Maps between a value and the 0-to-1 value that the host and the editor exchange.
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual void Bind(const IParam& param) {}
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  using DisplayFunc = std::function<void(double value, std::string& text)>;

  struct ValueText
  {
    double mValue;
    char mText[kMaxValueTextLength];
  };

  IParam();

  // Definition; called while the plug-in is constructed, before it is shared.
  void ConfigureDouble(const char* name, double defaultValue, double minValue, double maxValue,
                       double step, const char* label = "", int flags = kFlagsNone,
                       const char* group = "", const Shape& shape = ShapeLinear(),
                       int unitCode = kUnitCustom, DisplayFunc displayFormatter = nullptr);
  void ConfigureInt(const char* name, int defaultValue, int minValue, int maxValue,
                    const char* label = "", int flags = kFlagsNone, const char* group = "");
  void AddValueText(double value, const char* text);

  // Rounds a stepped value to its step (halves away from zero), then limits it to the range.
  // A NaN passes through unchanged.
  double ClampValue(double value) const;
  double NormalizeValue(double value) const;        // clamped, mapped by the shape, limited to 0..1
  double DenormalizeValue(double normalized) const; // mapped by the shape, then clamped

  // The current value. Set* store one whole 64-bit value; any thread.
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  double GetNormalized() const { return NormalizeValue(Value()); }
  void Set(double value) { mValue.exchange(ClampValue(value), std::memory_order_relaxed); }
  void SetNormalized(double normalized) { Set(DenormalizeValue(normalized)); }
  void SetToDefault() { Set(mDefaultValue); }

  // Display text of a value: its display text when one matches, else the number with the
  // parameter's decimals (integers as whole numbers); with withLabel a blank and the unit
  // label follow, unless the label is empty or a display text was shown.
  std::string GetDisplay(double value, bool withLabel = false) const;
  std::string GetDisplay(bool withLabel = false) const { return GetDisplay(Value(), withLabel); }
  // The display text that matches the value exactly, or null.
  const char* GetValueText(double value) const;

  EParamType Type() const { return mValueKind; }
  const char* GetName() const { return mParamName; }
  const char* GetLabel() const { return mUnitLabel; }
  const char* GetGroup() const { return mGroupName; }
  double GetMin() const { return mMinValue; }
  double GetMax() const { return mMaxValue; }
  double GetRange() const { return mMaxValue - mMinValue; }
  double GetStep() const { return mStepSize; }
  double GetDefault() const { return mDefaultValue; }
  double GetDefault(bool normalized) const
  {
    return normalized ? NormalizeValue(mDefaultValue) : mDefaultValue;
  }
  int GetDecimals() const { return mDecimals; }
  int GetFlags() const { return mFlags; }
  int GetUnitCode() const { return mUnitCode; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  int NumValueTexts() const { return static_cast<int>(mValueTexts.size()); }
  const Shape& GetShape() const { return *mShape; }

private:
  EParamType mValueKind = kTypeNone;
  int mUnitCode = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMinValue = 0.0;
  double mMaxValue = 1.0;
  double mStepSize = 1.0;
  double mDefaultValue = 0.0;
  int mDecimals = 0;
  int mFlags = kFlagsNone;
  char mParamName[kMaxParamNameLength] = {};
  char mUnitLabel[kMaxParamNameLength] = {};
  char mGroupName[kMaxParamNameLength] = {};
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFormatter;
  std::vector<ValueText> mValueTexts;
};

} // namespace iplug
