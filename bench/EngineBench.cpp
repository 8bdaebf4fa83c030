// Speed of the engine against its plain, sample-by-sample transcription, in one run: stereo
// 512-frame blocks at 48 kHz, oversampling off and on. Counters: nanoseconds of CPU time per
// frame, and the real-time factor (seconds of audio processed per second of CPU time). Both
// are rate counters, so the report prints them with an "s" or "/s" suffix; read the numbers as
// ns per frame and as a plain factor. At the end, the speed-up of each path (plain time over
// the engine's time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PlainEngine.h"
#include "VUNOEngine.h"

namespace
{
constexpr int kBlockFrames = 512;
constexpr double kSampleRate = 48000.0;
constexpr int kMaterialFrames = 4800;

template <typename Engine> void ProcessBlocks(benchmark::State& state)
{
  Engine engine;
  engine.SetAttack(6.0);
  engine.SetSustain(-4.0);
  engine.SetOutput(-1.0);
  engine.SetEngaged(1.0);
  engine.SetOversampling(double(state.range(0)));

  // Drum-like material: a decaying tone burst every 100 ms, a little louder on the left.
  std::vector<double> in[2], out[2];
  for (int c = 0; c < 2; ++c)
  {
    in[c].resize(kMaterialFrames);
    out[c].resize(kBlockFrames);
    for (int i = 0; i < kMaterialFrames; ++i)
      in[c][i] = (0.9 - 0.2 * c) * std::exp(-i / 600.0) * std::sin(0.05 * i + c);
  }

  int position = 0;
  for (auto _ : state)
  {
    const double* inputs[2] = {in[0].data() + position, in[1].data() + position};
    double* outputs[2] = {out[0].data(), out[1].data()};
    engine.Process(inputs, outputs, kBlockFrames, kSampleRate);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    position = (position + kBlockFrames) % (kMaterialFrames - kBlockFrames);
  }

  const double frames = double(state.iterations()) * kBlockFrames;
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_factor"] =
      benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(int64_t(frames));
}

// The console report, keeping each benchmark's ns per frame: the mean over its repetitions (the
// "mean" aggregate where the report has aggregates only).
class SpeedUpReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& reports) override
  {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports)
    {
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.error_occurred || !(mean || run.run_type == Run::RT_Iteration)) continue;
      const auto counter = run.counters.find("ns_per_frame");
      if (counter == run.counters.end()) continue;
      Measured& measured = mNsPerFrame[run.run_name.function_name + "/" + run.run_name.args];
      if (mean)
        measured.mMean = counter->second.value;
      else
      {
        measured.mSum += counter->second.value;
        measured.mCount += 1;
      }
    }
  }

  // Plain time over the engine's for one path; 0 when either was not run.
  double SpeedUp(const std::string& path) const
  {
    const auto fast = mNsPerFrame.find("Engine/" + path);
    const auto plain = mNsPerFrame.find("PlainEngine/" + path);
    if (fast == mNsPerFrame.end() || plain == mNsPerFrame.end()) return 0.0;
    return plain->second.Value() / fast->second.Value();
  }

private:
  struct Measured
  {
    double mSum = 0.0;
    int mCount = 0;
    double mMean = 0.0; // the "mean" aggregate, when reported
    double Value() const { return mMean > 0.0 ? mMean : mSum / mCount; }
  };
  std::map<std::string, Measured> mNsPerFrame;
};

void PrintSpeedUp(const char* label, double speedUp)
{
  if (speedUp > 0.0)
    std::printf("%s: %.2fx", label, speedUp);
  else
    std::printf("%s: not measured", label);
}
} // namespace

int main(int argc, char** argv)
{
  benchmark::RegisterBenchmark("Engine", ProcessBlocks<VUNOEngine>)
      ->ArgName("oversampling")
      ->Arg(0)
      ->Arg(1);
  benchmark::RegisterBenchmark("PlainEngine", ProcessBlocks<vuno_test::PlainEngine>)
      ->ArgName("oversampling")
      ->Arg(0)
      ->Arg(1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  PrintSpeedUp("speed-up oversampling off", reporter.SpeedUp("oversampling:0"));
  PrintSpeedUp(", on", reporter.SpeedUp("oversampling:1"));
  std::printf("\n");
  return 0;
}
