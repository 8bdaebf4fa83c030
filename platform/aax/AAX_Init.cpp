/*
 * Registers the module with the host: builds a description collection over the host, lets the
 * plug-in describe its effects into it, and hands back the collection's plug-in definition,
 * turning any failure or exception into a traced AAX result.
 */
#include "AAX_Init.h"

#include <exception>

#include "AAX_CHostServices.h"
#include "AAX_CheckedResult.h"
#include "AAX_Exception.h"
#include "AAX_VCollection.h"

namespace
{
constexpr const char* kCaughtFormat = "AAXRegisterPlugin exception caught: %s";
}

AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFUnknown** ppPluginDefinition)
{
  if (!ppPluginDefinition) return AAX_ERROR_NULL_OBJECT;
  *ppPluginDefinition = nullptr;
  // The output was cleared above and is written only after every check passes, so any throw below
  // leaves it null.
  try
  {
    AAX_VCollection collection(pUnkHost);
    AAX_CheckedResult result;
    // A nonzero result assigned here, or the null-definition result below, reaches the caller
    // through the ResultError handler.
    result = GetEffectDescriptions(&collection);
    IACFUnknown* definition = collection.GetPluginDefinition();
    if (!definition) result = AAX_ERROR_NULL_OBJECT;
    *ppPluginDefinition = definition;
    return AAX_SUCCESS;
  }
  catch (const AAX::Exception::ResultError& error)
  {
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, kCaughtFormat, error.what());
    return error.Result();
  }
  catch (const AAX::Exception::Any& error)
  {
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, kCaughtFormat, error.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (const std::exception& error)
  {
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, kCaughtFormat, error.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (...)
  {
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, kCaughtFormat, "unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}
