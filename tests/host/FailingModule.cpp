// A module that starts but fails to register, with a trace saying why: what a host must
// refuse cleanly.
#include "AAX_ACFExports.h"
#include "AAX_DescriptionHost.h"

namespace
{
// Written by ACFStartup and cleared by ACFShutdown; none of the functions shown reads it.
IACFUnknown* sHost = nullptr;
}

ACFRESULT ACFStartup(IACFUnknown* host) noexcept
{
  sHost = host;
  return ACF_OK;
}

// Registration fails on every call: the definition is set to null, the reason is traced through
// the host's services when the host offers them, and AAX_ERROR_NULL_OBJECT is returned. The host
// tests expect this trace text in their error line.
ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFUnknown** outDefinition) noexcept
{
  if (outDefinition) *outDefinition = nullptr;
  void* services = nullptr;
  if (host && host->QueryInterface(IID_AAX_IACFHostServices, &services) == ACF_OK)
  {
    auto* hostServices = static_cast<AAX_IACFHostServices*>(services);
    hostServices->Trace(AAX_eTracePriorityHost_Critical, "no descriptor for you");
    // Gives back the reference that the successful QueryInterface handed out.
    hostServices->Release();
  }
  return AAX_ERROR_NULL_OBJECT;
}

ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFUnknown** outComponent) noexcept
{
  // Cleared so that a caller that ignores the error code never reads a leftover pointer.
  if (outComponent) *outComponent = nullptr;
  return ACF_E_UNEXPECTED;
}

ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID*, const acfIID*,
                             void** outFactory) noexcept
{
  // Cleared for the same reason; no class factory exists.
  if (outFactory) *outFactory = nullptr;
  return ACF_E_UNEXPECTED;
}

ACFRESULT ACFCanUnloadNow(IACFUnknown*) noexcept
{
  return ACF_OK;
}

ACFRESULT ACFShutdown(IACFUnknown*) noexcept
{
  sHost = nullptr;
  return ACF_OK;
}

ACFRESULT ACFGetSDKVersion(uint64_t* outVersion) noexcept
{
  if (outVersion) *outVersion = kAAXSDKVersion;
  return ACF_OK;
}
