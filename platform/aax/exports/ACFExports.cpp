// The module's ACF entry points. The host's main thread calls them, one at a time; every one
// catches what its callee throws and answers a result instead.
#include "AAX_ACFExports.h"

#include "AAX_CHostServices.h"
#include "AAX_Init.h"

extern "C"
{

  // Allocates the host-services object.
  ACF_EXPORT ACFRESULT ACFStartup(IACFUnknown* host) noexcept
  {
    try
    {
      AAX_CHostServices::Set(host);
      return ACF_OK;
    }
    catch (...)
    {
      return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
  }

  ACF_EXPORT ACFRESULT ACFShutdown(IACFUnknown*) noexcept
  {
    try
    {
      AAX_CHostServices::Set(nullptr);
      return ACF_OK;
    }
    catch (...)
    {
      return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
  }

  // Allocates the description; AAXRegisterPlugin catches and traces its own failures.
  ACF_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFUnknown** outDefinition) noexcept
  {
    try
    {
      return AAXRegisterPlugin(host, outDefinition);
    }
    catch (...)
    {
      return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
  }

  // AAX modules describe everything through ACFRegisterPlugin: no components, no factories.
  ACF_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32,
                                            IACFUnknown** outComponent) noexcept
  {
    if (outComponent) *outComponent = nullptr;
    return ACF_E_UNEXPECTED;
  }

  ACF_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID*, const acfIID*,
                                          void** outFactory) noexcept
  {
    if (outFactory) *outFactory = nullptr;
    return ACF_E_UNEXPECTED;
  }

  // Any thread of the host. Unloadable only while no object of the module is alive.
  ACF_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown*) noexcept
  {
    return CACFUnknown::GetActiveObjectCount() == 0 ? ACF_OK : ACF_FALSE;
  }

  ACF_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* outVersion) noexcept
  {
    if (!outVersion) return AAX_ERROR_NULL_OBJECT;
    *outVersion = kAAXSDKVersion;
    return ACF_OK;
  }

} // extern "C"
