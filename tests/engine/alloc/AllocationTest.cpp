// The audio thread allocates nothing: this program replaces the global allocation functions
// with counting ones and runs blocks across parameter changes and latency reports.
#include <gtest/gtest.h>

#include "../EngineHarness.h"
#include "ReplacedAllocation.h"
#include "TestHostContext.h"
#include "VUNO.h"

namespace
{
using vuno_test::SetParameter;
using AllocationCounter = vunotest::allocation::Counter;

TEST(AllocationTest, CounterSeesAnAllocation)
{
  AllocationCounter counter;
  void* volatile block = ::operator new(24);
  ::operator delete(block);
  EXPECT_EQ(counter.Stop(), 1);
}

TEST(AllocationTest, BlockProcessingAllocatesNothing)
{
  vunotest::TestHostContext host; // latency reports reach it from inside the blocks
  host.SetSampleRate(48000.0f);
  VUNO plugin{iplug::HostInstanceInfo{}};
  ASSERT_EQ(plugin.Initialize(&host), AAX_SUCCESS);
  vuno_test::StereoRun run(4096);
  run.FillWithTestSignal();
  double* inputs[2] = {run.mIn[0].Data(), run.mIn[1].Data()};
  double* outputs[2] = {run.mOut[0].Data(), run.mOut[1].Data()};
  const int blockSizes[] = {512, 0, 1, 4096, 37, 512};

  AllocationCounter counter;
  for (int round = 0; round < 24; ++round)
  {
    // Every parameter changes; oversampling and the engage switch flip, so latency reports
    // (and the framework's bypass-delay resize) happen inside the blocks.
    SetParameter(plugin, kAttack, -15.0 + round * 1.25);
    SetParameter(plugin, kSustain, 15.0 - round * 1.25);
    SetParameter(plugin, kOutput, round % 7 - 3.0);
    SetParameter(plugin, kBypass, round % 5 == 4 ? 0.0 : 1.0);
    SetParameter(plugin, kOversampling, (round / 2) % 2);
    plugin.ProcessAudioBlock(inputs, outputs, blockSizes[round % 6]);
    if (round == 12) plugin.ResetProcessing();
  }
  EXPECT_EQ(counter.Stop(), 0);
  EXPECT_GE(host.LatencyReports().size(), 6u);
}
} // namespace
