// Shared by the render and demo commands.
#pragma once

#include <string>

#include "FileRender.h"

namespace vunohost
{

// Loads the module, renders the request (with a progress bar on a terminal for long files),
// prints the summary line on stderr and unloads the module. Throws UsageError and HostError.
RenderReport RenderAudio(const std::string& modulePath, RenderRequest request);

// "vuno-host: 12000 frames, 48000 Hz, 2 channels, component IEF2 (stereo), final latency 0
// (reported: none), 512.3x real time", whole however many latencies were reported; without the
// real-time factor for a file of no frames.
std::string SummaryLine(const RenderReport& report);

} // namespace vunohost
