// The audio thread allocates nothing: this program replaces the global allocation functions
// with counting ones and runs the engine's blocks across setting changes, rate changes and
// resets.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ReplacedAllocation.h"
#include "VUNOEngine.h"

namespace
{
using AllocationCounter = vuno_test::allocation::Counter;

TEST(AllocationTest, CounterSeesAnAllocation)
{
  AllocationCounter counter;
  void* volatile block = ::operator new(24);
  ::operator delete(block);
  EXPECT_EQ(counter.Stop(), 1);
}

TEST(AllocationTest, BlockProcessingAllocatesNothing)
{
  VUNOEngine engine;
  vuno_test::StereoRun run(4096);
  run.FillWithTestSignal();
  double* inputs[2] = {run.mIn[0].Data(), run.mIn[1].Data()};
  double* outputs[2] = {run.mOut[0].Data(), run.mOut[1].Data()};
  const int blockSizes[] = {512, 0, 1, 4096, 37, 512};
  const double sampleRates[] = {48000.0, 44100.0, 96000.0};

  AllocationCounter counter;
  int latencyChanges = 0;
  int32_t latency = engine.GetLatency();
  for (int round = 0; round < 24; ++round)
  {
    // Every setting changes; oversampling and the engage switch flip, so the latency the
    // engine asks for changes between the blocks; the rate changes every few blocks.
    engine.SetAttack(-15.0 + round * 1.25);
    engine.SetSustain(15.0 - round * 1.25);
    engine.SetOutput(round % 7 - 3.0);
    engine.SetEngaged(round % 5 == 4 ? 0.0 : 1.0);
    engine.SetOversampling((round / 2) % 2);
    engine.Process(inputs, outputs, blockSizes[round % 6], sampleRates[(round / 4) % 3]);
    if (round == 12) engine.Reset();
    latencyChanges += engine.GetLatency() != latency ? 1 : 0;
    latency = engine.GetLatency();
  }
  EXPECT_EQ(counter.Stop(), 0);
  EXPECT_GE(latencyChanges, 6);
}
} // namespace
