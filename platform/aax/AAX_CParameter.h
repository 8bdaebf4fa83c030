// A host parameter of real type T (double, int, bool): identifier, name, default, a taper
// between its real value and the host's normalised value, and a display. The value is stored
// atomically, so any thread reads a whole value.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "AAX_IAutomationDelegate.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_IParameter.h"
#include "AAX_ITaperDelegate.h"

template <typename T> class AAX_CParameter final : public AAX_IParameter
{
public:
  // Host thread; allocates. The taper and the display are copied.
  AAX_CParameter(AAX_CParamID identifier, const char* name, T defaultValue,
                 const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                 bool automatable)
      : mIdentifier(identifier ? identifier : ""), mName(name ? name : ""), mTaper(taper.Clone()),
        mDisplay(display.Clone()), mDefaultValue(mTaper->ConstrainRealValue(defaultValue)),
        mValue(mDefaultValue), mAutomatable(automatable)
  {
  }

  AAX_CParamID Identifier() const override { return mIdentifier.c_str(); }
  const char* Name() const override { return mName.c_str(); }
  bool Automatable() const override { return mAutomatable; }
  int32_t GetNumberOfSteps() const override { return mNumberOfSteps; }
  AAX_EParameterType GetType() const override { return mType; }
  void SetNumberOfSteps(int32_t steps) { mNumberOfSteps = steps; }
  void SetType(AAX_EParameterType type) { mType = type; }

  // Any thread.
  T GetValue() const { return mValue.load(std::memory_order_relaxed); }
  T GetDefaultValue() const { return mDefaultValue; }
  double GetNormalizedValue() const override { return mTaper->RealToNormalized(GetValue()); }
  double GetNormalizedDefaultValue() const override
  {
    return mTaper->RealToNormalized(mDefaultValue);
  }

  // Host thread; allocates. Empty when the display has no text for the value.
  std::string GetValueString(double normalizedValue) const override
  {
    std::string text;
    if (!mDisplay->ValueToString(mTaper->NormalizedToReal(normalizedValue), &text)) text.clear();
    return text;
  }

  // Host threads. With a delegate the host is asked (touch, set request, release) and the
  // value arrives through UpdateNormalizedValue when the host grants it.
  void SetNormalizedValue(double normalizedValue) override
  {
    if (!mAutomationDelegate)
    {
      UpdateNormalizedValue(normalizedValue);
      return;
    }
    mAutomationDelegate->PostTouchRequest(Identifier());
    mAutomationDelegate->PostSetValueRequest(Identifier(), normalizedValue);
    mAutomationDelegate->PostReleaseRequest(Identifier());
  }

  void UpdateNormalizedValue(double normalizedValue) override
  {
    mValue.store(mTaper->NormalizedToReal(normalizedValue), std::memory_order_relaxed);
  }

  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override
  {
    mAutomationDelegate = delegate;
  }

private:
  std::string mIdentifier;
  std::string mName;
  std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
  T mDefaultValue;
  std::atomic<T> mValue;
  bool mAutomatable;
  int32_t mNumberOfSteps = 128;
  AAX_EParameterType mType = AAX_eParameterType_Continuous;
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
};
