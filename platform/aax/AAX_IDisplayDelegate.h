// How the host shows a host parameter's real value as text, and reads one back.
#pragma once

#include <memory>
#include <string>

template <typename T> class AAX_IDisplayDelegate
{
public:
  virtual ~AAX_IDisplayDelegate() = default;

  virtual std::unique_ptr<AAX_IDisplayDelegate> Clone() const = 0;
  // False (text untouched) when the value has no text.
  virtual bool ValueToString(T value, std::string* outText) const = 0;
  // False (value untouched) when the text names no value.
  virtual bool StringToValue(const std::string& text, T* outValue) const = 0;
};
