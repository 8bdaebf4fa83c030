// The seven entry points an AAX module exports, as a host finds them with dlsym/GetProcAddress.
// Every one is extern "C", answers an ACFRESULT (0 success, negative failure) and lets no
// exception escape. The host calls them on its main thread, one at a time.
//
//   ACFStartup(host)                  first call after loading: the module keeps the host's
//                                     services for assertion reports and traces
//   ACFRegisterPlugin(host, &def)     describes the module (AAX_DescriptionHost.h); def receives
//                                     the plug-in definition with one reference, or null
//   ACFRegisterComponent(host, i, &c) not used by AAX modules: always fails, c set to null
//   ACFGetClassFactory(host, ...)     not used by AAX modules: always fails, out set to null
//   ACFCanUnloadNow(host)             0 when no object of the module is alive, else 1
//   ACFShutdown(host)                 last call before unloading: the host services go
//   ACFGetSDKVersion(&version)        the SDK version the module was built against
#pragma once

#include <cstdint>

#include "ACFUnknown.h"

extern "C"
{
  using ACFStartupProc = ACFRESULT (*)(IACFUnknown* host);
  using ACFShutdownProc = ACFRESULT (*)(IACFUnknown* host);
  using ACFRegisterPluginProc = ACFRESULT (*)(IACFUnknown* host, IACFUnknown** outDefinition);
  using ACFRegisterComponentProc = ACFRESULT (*)(IACFUnknown* host, acfUInt32 index,
                                                 IACFUnknown** outComponent);
  using ACFGetClassFactoryProc = ACFRESULT (*)(IACFUnknown* host, const acfCLSID* clsid,
                                               const acfIID* iid, void** outFactory);
  using ACFCanUnloadNowProc = ACFRESULT (*)(IACFUnknown* host);
  using ACFGetSDKVersionProc = ACFRESULT (*)(uint64_t* outVersion);
}

// Visible outside the module; everything else in it is hidden.
#define ACF_EXPORT __attribute__((visibility("default")))

extern "C"
{
  ACF_EXPORT ACFRESULT ACFStartup(IACFUnknown* host) noexcept;
  ACF_EXPORT ACFRESULT ACFShutdown(IACFUnknown* host) noexcept;
  ACF_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFUnknown** outDefinition) noexcept;
  ACF_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown* host, acfUInt32 index,
                                            IACFUnknown** outComponent) noexcept;
  ACF_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID* clsid,
                                          const acfIID* iid, void** outFactory) noexcept;
  ACF_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown* host) noexcept;
  ACF_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* outVersion) noexcept;
}

// The names a host looks up, in the order above.
constexpr const char* kACFExportNames[] = {
    "ACFStartup",      "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
    "ACFCanUnloadNow", "ACFShutdown",       "ACFGetSDKVersion"};

// The SDK version ACFGetSDKVersion reports: major << 32 | minor << 16 | patch.
constexpr uint64_t kAAXSDKVersion = (uint64_t(2) << 32) | (uint64_t(4) << 16) | 1;
