// The wrappers one description wrapper makes and owns (an effect descriptor's components, a
// component's property maps, a collection's descriptors), and the host object behind each.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class TWrapper> class AAX_VOwnedWrappers
{
public:
  // Wraps an object the host has just made and keeps the wrapper; null stays null.
  template <class THostObject> TWrapper* Adopt(THostObject* hostObject)
  {
    if (!hostObject) return nullptr;
    mWrappers.push_back(std::make_unique<TWrapper>(hostObject));
    return mWrappers.back().get();
  }

  // The host object behind a wrapper made here; null for any other pointer, so that the host
  // never receives an object it did not make.
  template <class TInterface>
  auto HostOf(const TInterface* wrapper) const -> decltype(std::declval<TWrapper&>().GetHost())
  {
    for (const auto& made : mWrappers)
      if (static_cast<const TInterface*>(made.get()) == wrapper) return made->GetHost();
    return nullptr;
  }

  void Clear() { mWrappers.clear(); }

private:
  std::vector<std::unique_ptr<TWrapper>> mWrappers;
};
