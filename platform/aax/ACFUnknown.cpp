/*
 * Keeps an atomic reference count per object and a module-wide count of live objects. The release
 * that brings the reference count to zero runs FinalRelease, then deletes the object.
 */
#include "ACFUnknown.h"

namespace
{
std::atomic<int32_t> sActiveObjects{0};
}

CACFUnknown::CACFUnknown()
{
  sActiveObjects.fetch_add(1);
}

CACFUnknown::~CACFUnknown()
{
  sActiveObjects.fetch_sub(1);
}

acfUInt32 CACFUnknown::InternalAddRef()
{
  return mRefCount.fetch_add(1) + 1;
}

acfUInt32 CACFUnknown::InternalRelease()
{
  const acfUInt32 count = mRefCount.fetch_sub(1) - 1;
  if (count == 0)
  {
    FinalRelease();
    delete this;
  }
  return count;
}

int32_t CACFUnknown::GetActiveObjectCount()
{
  return sActiveObjects.load();
}
