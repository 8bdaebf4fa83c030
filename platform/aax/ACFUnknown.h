// The component framework's reference-counted object model (IACFUnknown and CACFUnknown).
#pragma once

#include <atomic>
#include <cstdint>

using ACFRESULT = int32_t;
constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_NOINTERFACE = int32_t(0x80004002);
constexpr ACFRESULT ACF_E_UNEXPECTED = int32_t(0x8000FFFF);
constexpr ACFRESULT ACF_E_INVALIDARG = int32_t(0x80070057);

// Interface identifier: one 64-bit value per interface is enough for this component model.
struct acfIID
{
  uint64_t mValue;
  bool operator==(const acfIID& other) const { return mValue == other.mValue; }
  bool operator!=(const acfIID& other) const { return mValue != other.mValue; }
};
using acfCLSID = acfIID;
using acfUInt32 = uint32_t;

constexpr acfIID IID_IACFUnknown{0x41434655'4E4B4E57ull};

// Base of every interface that crosses the module boundary.
class IACFUnknown
{
public:
  virtual ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) = 0;
  virtual acfUInt32 AddRef() = 0;
  virtual acfUInt32 Release() = 0;

protected:
  virtual ~IACFUnknown() = default;
};

// Reference counting for objects the module hands to the host. The count starts at 0; the
// last Release calls FinalRelease and deletes the object. Every live CACFUnknown counts towards
// the module's live objects, which ACFCanUnloadNow reports. Any thread.
class CACFUnknown
{
public:
  CACFUnknown();
  virtual ~CACFUnknown();

  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;

  acfUInt32 InternalAddRef();
  acfUInt32 InternalRelease();
  virtual void FinalRelease() {}

  // Number of CACFUnknown objects alive in this module.
  static int32_t GetActiveObjectCount();

private:
  std::atomic<acfUInt32> mRefCount{0};
};
