// Module registration, between the ACF exports and the plug-in's description.
//
// For the ACF exports:
//   ACFStartup(host)      -> AAX_CHostServices::Set(host)     (AAX_CHostServices.h)
//   ACFShutdown()         -> AAX_CHostServices::Set(nullptr)
//   ACFRegisterPlugin(host, out) -> return AAXRegisterPlugin(host, out)
// The host side of both is documented in AAX_DescriptionHost.h.
#pragma once

#include "AAX_ICollection.h"
#include "AAX_Types.h"
#include "ACFUnknown.h"

// Describes the module to the host: wraps the collection of the host's description host in an
// AAX_VCollection, runs GetEffectDescriptions on it and, after a zero result, stores the
// collection's plug-in definition (one reference for the host) in *ppPluginDefinition and
// returns AAX_SUCCESS. A failing description (or a missing definition) gives its AAX result;
// every exception is caught and traced: ResultError gives its result, anything else
// AAX_ERROR_UNKNOWN_EXCEPTION. *ppPluginDefinition is null after a failure; a null
// ppPluginDefinition gives AAX_ERROR_NULL_OBJECT and describes nothing. Host thread; allocates.
AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFUnknown** ppPluginDefinition);

// Provided by the plug-in: describes its effects into the collection. Called by
// AAXRegisterPlugin only; may throw (AAX::Exception::ResultError on a failing host call).
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
