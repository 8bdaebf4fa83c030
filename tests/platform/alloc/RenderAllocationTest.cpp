// The host's render calls allocate nothing: this program replaces the global allocation
// functions and renders through the AAX layer across every path of the render call (mono and
// stereo, block growth, slices, latency reports, master bypass).
#include <gtest/gtest.h>

#include <vector>

#include "FrameworkComponent.h"
#include "InstanceContext.h"
#include "ReplacedAllocation.h"
#include "TestRenderRecord.h"
#include "VUNO.h"

namespace
{

using vuno_test::allocation::Counter;

TEST(RenderAllocation, CounterSeesAnAllocation)
{
  Counter counter;
  std::vector<int>* volatile block = new std::vector<int>(3);
  delete block;
  EXPECT_EQ(counter.Stop(), 2);
}

class RenderAllocation : public testing::TestWithParam<AAX_EStemFormat>
{
};

TEST_P(RenderAllocation, RenderCallsAllocateNothing)
{
  vunohost::InstanceContext context(vuno_test::kHostSampleRate,
                                    vuno_test::FrameworkComponent(GetParam()));
  VUNO* plugin = CreatePluginInstance(iplug::HostInstanceInfo());
  AAX_IEffectParameters* effect = plugin;
  effect->AddRef();
  context.Attach(effect);
  ASSERT_EQ(effect->Initialize(&context), AAX_SUCCESS);
  vuno_test::TestRenderRecord record(*effect);

  constexpr int kLongest = 20000;
  std::vector<float> in[2] = {std::vector<float>(kLongest), std::vector<float>(kLongest)};
  std::vector<float> out[2] = {std::vector<float>(kLongest), std::vector<float>(kLongest)};
  for (int i = 0; i < kLongest; ++i)
  {
    in[0][size_t(i)] = (i % 97) < 5 ? 0.8f : 0.01f;
    in[1][size_t(i)] = (i % 89) < 3 ? -0.7f : 0.02f;
  }
  const float* inputs[2] = {in[0].data(), in[1].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  const int channels = GetParam() == AAX_eStemFormat_Mono ? 1 : 2;

  // Parameters are changed outside the counted render calls: the host thread may allocate.
  struct Step
  {
    const char* mID; // host parameter changed before the block, or null
    double mValue;
    int mFrames;
  };
  const Step steps[] = {
      {nullptr, 0.0, 512},
      {"1", 0.9, 513},
      {"5", 1.0, 256},
      {nullptr, 0.0, 0},
      {"4", 0.0, 1024},
      {"4", 1.0, 100},
      {AAX_CEffectParameters::kMasterBypassID, 1.0, 300},
      {nullptr, 0.0, 2048},
      {AAX_CEffectParameters::kMasterBypassID, 0.0, 64},
      {"5", 0.0, kLongest},
      {"5", 1.0, 1},
      {"2", 0.1, 4096},
  };
  long allocations = 0;
  for (const Step& step : steps)
  {
    if (step.mID)
      effect->UpdateParameterNormalizedValue(step.mID, step.mValue, AAX_eUpdateSource_Parameter);
    Counter counter;
    record.Render(inputs, outputs, channels, step.mFrames);
    allocations += counter.Stop();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GE(context.LatencyReports().size(), 4u) << "latency reports were made inside renders";

  effect->Uninitialize();
  effect->Release();
}

INSTANTIATE_TEST_SUITE_P(Stems, RenderAllocation,
                         testing::Values(AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo));

} // namespace
