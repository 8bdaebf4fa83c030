#include "VUNO.h"

#define PLUG_CLASS_NAME VUNO
#include "IPlug_include_in_plug_src.h"

HINSTANCE gModuleHandle = nullptr;

namespace
{
// The process-wide lock of the instance factory, created on the factory's first call and
// deleted among the module's exit-time destructors.
struct FactoryLock
{
  FactoryLock() { InitializeCriticalSection(&mSection); }
  ~FactoryLock() { DeleteCriticalSection(&mSection); }
  CRITICAL_SECTION mSection;
};

// Holds the lock for one scope, on every way out of it.
class FactoryLockHolder
{
public:
  explicit FactoryLockHolder(CRITICAL_SECTION& section) : mSection(section)
  {
    EnterCriticalSection(&mSection);
  }
  ~FactoryLockHolder() { LeaveCriticalSection(&mSection); }
  FactoryLockHolder(const FactoryLockHolder&) = delete;
  FactoryLockHolder& operator=(const FactoryLockHolder&) = delete;

private:
  CRITICAL_SECTION& mSection;
};
} // namespace

// Host thread; allocates. Throws std::bad_alloc or the constructor's exception, leaving the
// lock free and nothing behind.
VUNO* CreatePluginInstance(const iplug::HostInstanceInfo& info)
{
  static FactoryLock sFactoryLock;
  FactoryLockHolder holder(sFactoryLock.mSection);
  return new VUNO(info);
}

// Every member VUNO adds is a plain value: destruction is the framework base's.
VUNO::~VUNO() = default;

// The runtime calls this for every notification with the module's own handle.
BOOL DllMain(HINSTANCE moduleHandle, DWORD reason, LPVOID reserved)
{
  gModuleHandle = moduleHandle;
  return TRUE;
}
