// Speed of the engine: ProcessAudioBlock on stereo 512-frame blocks at 48 kHz, oversampling
// off and on. Counters: nanoseconds of CPU time per frame, and the real-time factor (seconds
// of audio processed per second of CPU time). Both are rate counters, so the report prints
// them with an "s" or "/s" suffix; read the numbers as ns per frame and as a plain factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "VUNO.h"

namespace
{
constexpr int kBlockFrames = 512;
constexpr double kSampleRate = 48000.0; // the processor's rate until a host sets another

void ProcessBlocks(benchmark::State& state)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  const double settings[kParamCount] = {6.0, -4.0, -1.0, 1.0, double(state.range(0))};
  for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx)
  {
    plugin.GetParam(paramIdx)->Set(settings[paramIdx]);
    plugin.OnParamValueChanged(paramIdx);
  }

  // Drum-like material: a decaying tone burst every 100 ms, a little louder on the left.
  std::vector<double> in[2], out[2];
  for (int c = 0; c < 2; ++c)
  {
    in[c].resize(4800);
    out[c].resize(kBlockFrames);
    for (int i = 0; i < 4800; ++i)
      in[c][i] = (0.9 - 0.2 * c) * std::exp(-i / 600.0) * std::sin(0.05 * i + c);
  }

  int position = 0;
  for (auto _ : state)
  {
    double* inputs[2] = {in[0].data() + position, in[1].data() + position};
    double* outputs[2] = {out[0].data(), out[1].data()};
    plugin.ProcessAudioBlock(inputs, outputs, kBlockFrames);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    position = (position + kBlockFrames) % (4800 - kBlockFrames);
  }

  const double frames = double(state.iterations()) * kBlockFrames;
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_factor"] =
      benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(int64_t(frames));
}
} // namespace

BENCHMARK(ProcessBlocks)->ArgName("oversampling")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
