// Included by exactly one source file of the plug-in, after PLUG_CLASS_NAME is defined and
// CreatePluginInstance declared: defines the AAX creation procedure for that class.
#pragma once

#include "IPlugAAX.h"
#include "IPlugAAX_Procs.h"

// Procedure 0 of the effect description. Host thread; allocates. The host reaches the new
// instance only through the effect-parameters part returned here.
AAX_IEffectParameters* CreateEffectParametersProc()
{
  PLUG_CLASS_NAME* plugin = CreatePluginInstance(iplug::HostInstanceInfo());
  return static_cast<iplug::AAX_CIPlugParameters*>(plugin);
}
