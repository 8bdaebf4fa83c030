// Reference counting of the host's own objects that the module holds: the description host,
// the collection and its descriptors, the instance context. The host owns every such object
// for as long as the module may use it, so Release never deletes; the count only shows
// whether the module gave back every reference it took. Any thread.
#pragma once

#include <atomic>

#include "ACFUnknown.h"

namespace vunohost
{

template <class Interface> class HostUnknown : public Interface
{
public:
  // iid: the interface's identifier; alsoIID: one more it answers for (a derived version).
  explicit HostUnknown(acfIID iid, acfIID alsoIID = IID_IACFUnknown) : mIID(iid), mAlsoIID(alsoIID)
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

private:
  const acfIID mIID;
  const acfIID mAlsoIID;
  std::atomic<int> mReferences{0};
};

} // namespace vunohost
