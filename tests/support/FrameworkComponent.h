// What the host knows of a framework plug-in's component when it makes an instance's context
// (vunohost::InstanceContext): its main stem formats and the data-in port the framework posts
// its state numbers to. The tests' host contexts are made from it, at kHostSampleRate unless
// a test wants another rate. (What the module really describes is checked by the description
// tests.)
#pragma once

#include "AAX_Types.h"
#include "Description.h"

namespace vuno_test
{

constexpr AAX_CSampleRate kHostSampleRate = 44100.0f;

vunohost::ComponentDescription FrameworkComponent(AAX_EStemFormat format = AAX_eStemFormat_Stereo);

} // namespace vuno_test
