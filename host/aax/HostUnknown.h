// Reference counting of the host's own objects that the module holds: the description host's
// services, the collection and its descriptors, the property maps, the plug-in definitions.
// The host owns every such object for as long as the module may use it, so Release never
// deletes; the count only shows whether the module gave back every reference it took. Each
// object carries the name the host's call log gives it. Any thread.
#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "ACFUnknown.h"

namespace vunohost
{

template <class Interface> class HostUnknown : public Interface
{
public:
  // name: the object's name in the call log ("component0"); iid: the interface's identifier;
  // alsoIID: one more it answers for (a derived version).
  HostUnknown(std::string name, acfIID iid, acfIID alsoIID = IID_IACFUnknown)
      : mName(std::move(name)), mIID(iid), mAlsoIID(alsoIID)
  {
  }
  virtual ~HostUnknown() = default;

  HostUnknown(const HostUnknown&) = delete;
  HostUnknown& operator=(const HostUnknown&) = delete;

  // Answers IACFUnknown and the interface's identifiers, adding a reference as COM does.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override
  {
    if (!outInterface) return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    if (iid != IID_IACFUnknown && iid != mIID && iid != mAlsoIID) return ACF_E_NOINTERFACE;
    *outInterface = static_cast<Interface*>(this);
    AddRef();
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }

  int References() const { return mReferences.load(); }
  const std::string& Name() const { return mName; }

private:
  const std::string mName;
  const acfIID mIID;
  const acfIID mAlsoIID;
  std::atomic<int> mReferences{0};
};

} // namespace vunohost
