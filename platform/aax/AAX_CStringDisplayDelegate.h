// A fixed text per value ("on" / "bypass"); values without a text have no display.
#pragma once

#include <utility>
#include <vector>

#include "AAX_IDisplayDelegate.h"

template <typename T> class AAX_CStringDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
  explicit AAX_CStringDisplayDelegate(std::vector<std::pair<T, std::string>> texts)
      : mTexts(std::move(texts))
  {
  }

  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CStringDisplayDelegate>(*this);
  }

  bool ValueToString(T value, std::string* outText) const override
  {
    // Entries are searched in order, so with duplicate values the first entry's text wins; a null
    // outText finds nothing and gives false.
    for (const auto& entry : mTexts)
      if (entry.first == value && outText)
      {
        *outText = entry.second;
        return true;
      }
    return false;
  }

  bool StringToValue(const std::string& text, T* outValue) const override
  {
    // Needs an exact, case-sensitive match of the whole text; with duplicate texts the first
    // entry's value wins.
    for (const auto& entry : mTexts)
      if (entry.second == text && outValue)
      {
        *outValue = entry.first;
        return true;
      }
    return false;
  }

private:
  // Value and text pairs, kept in the order the constructor received them.
  std::vector<std::pair<T, std::string>> mTexts;
};
