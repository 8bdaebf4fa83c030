// Helpers for driving the plug-in in tests: parameter changes as the framework makes them, and
// its blocks over the engine tests' guarded buffers.
#pragma once

#include <initializer_list>
#include <utility>

#include "EngineHarness.h"
#include "VUNO.h"

namespace vuno_test
{

// Sets a parameter the way the framework does (clamped store, then the hook).
inline void SetParameter(VUNO& plugin, int paramIdx, double value)
{
  plugin.GetParam(paramIdx)->Set(value);
  plugin.OnParamValueChanged(paramIdx);
}

// Several parameters at once, in the order given.
inline void SetParameters(VUNO& plugin, std::initializer_list<std::pair<int, double>> values)
{
  for (const auto& [paramIdx, value] : values)
    SetParameter(plugin, paramIdx, value);
}

// ProcessAudioBlock over frames [start, start + count) of the run's buffers.
inline void ProcessBlock(StereoRun& run, VUNO& plugin, int start, int count)
{
  run.ProcessWith(start, count,
                  [&](double** inputs, double** outputs, int frames)
                  { plugin.ProcessAudioBlock(inputs, outputs, frames); });
}

} // namespace vuno_test
