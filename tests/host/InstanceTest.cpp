// The module driven through the host's library, as the host's render loop drives it: blocks
// of chosen sizes, automation between them, the master bypass (entering and leaving it) and
// the latency reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HostTestSupport.h"
#include "Instance.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;
using vunohost::Instance;
using vunohost::Module;

constexpr int kRate = 48000;
constexpr int kOversamplingLatency = 64;

class InstanceTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sModule = Module::Load(ModulePath()); }
  static void TearDownTestSuite() { sModule.reset(); }

  std::unique_ptr<Instance> NewStereoInstance()
  {
    return std::make_unique<Instance>(sModule, 1, float(kRate));
  }

  // Renders frames [from, to) of `signal` (to -1: the end) in blocks of the given sizes,
  // repeating the last size; returns the raw output of each channel.
  static AudioData Render(Instance& instance, const AudioData& signal, std::vector<int> blocks,
                          int from = 0, int to = -1)
  {
    if (to < 0) to = int(signal.Frames());
    AudioData out;
    out.mSampleRate = signal.mSampleRate;
    out.mChannels.assign(signal.mChannels.size(), {});
    int position = from;
    for (size_t b = 0; position < to; b = std::min(b + 1, blocks.size() - 1))
    {
      const int frames = std::min<int>(blocks[b], to - position);
      std::vector<const float*> inputs;
      std::vector<std::vector<float>> outputs(signal.mChannels.size(),
                                              std::vector<float>(size_t(frames)));
      std::vector<float*> outputPointers;
      for (size_t c = 0; c < signal.mChannels.size(); ++c)
      {
        inputs.push_back(signal.mChannels[c].data() + position);
        outputPointers.push_back(outputs[c].data());
      }
      instance.Render(inputs.data(), outputPointers.data(), frames);
      for (size_t c = 0; c < outputs.size(); ++c)
        out.mChannels[c].insert(out.mChannels[c].end(), outputs[c].begin(), outputs[c].end());
      position += frames;
    }
    return out;
  }

  static std::shared_ptr<Module> sModule;
};

std::shared_ptr<Module> InstanceTest::sModule;

TEST_F(InstanceTest, DescriptionHasAMonoAndAStereoComponentInThatOrder)
{
  const auto& effects = sModule->Package().mEffects;
  ASSERT_EQ(effects.size(), 1u);
  ASSERT_EQ(effects[0].mComponents.size(), 2u);
  const struct
  {
    int32_t mStem;
    const char* mNative;
    const char* mAudioSuite;
  } expected[] = {{0x00000001, "IEF1", "IEA1"}, {0x00010002, "IEF2", "IEA2"}};
  for (size_t i = 0; i < 2; ++i)
  {
    const vunohost::ComponentDescription& component = effects[0].mComponents[i];
    EXPECT_EQ(component.InputStemFormat(), expected[i].mStem);
    EXPECT_EQ(component.OutputStemFormat(), expected[i].mStem);
    EXPECT_EQ(vunohost::FourCCText(component.NativeTypeID()), expected[i].mNative);
    EXPECT_EQ(vunohost::FourCCText(uint32_t(component.Property(14).value_or(0))),
              expected[i].mAudioSuite);
  }
}

TEST_F(InstanceTest, OversamplingAutomationReportsItsLatencyThenZero)
{
  auto instance = NewStereoInstance();
  const AudioData signal = TestSignal(2, 2048);
  instance->Automate("5", 1.0);
  Render(*instance, signal, {512}, 1024);
  EXPECT_EQ(instance->Latency(), kOversamplingLatency);
  instance->Automate("5", 0.0);
  Render(*instance, signal, {512}, 1536);
  EXPECT_EQ(instance->Latency(), 0);
  EXPECT_EQ(instance->Context().LatencyReports(), (std::vector<int32_t>{kOversamplingLatency, 0}));
}

// With the master bypass on, the output is the input delayed by the latency reported last:
// 0 without oversampling, 64 after an oversampled block; from the first bypassed frame, whose
// output is the input of the latency before it.
TEST_F(InstanceTest, MasterBypassDelaysTheInputByTheReportedLatency)
{
  for (const int oversampling : {0, 1})
  {
    SCOPED_TRACE(oversampling);
    auto instance = NewStereoInstance();
    const AudioData signal = TestSignal(2, 4096);
    instance->Automate("5", double(oversampling));
    instance->Automate("1", 1.0); // Attack +15 dB: the processed output differs from the input
    const AudioData processed = Render(*instance, signal, {512}, 0, 1024);
    const int latency = instance->Latency();
    EXPECT_EQ(latency, oversampling * kOversamplingLatency);

    instance->Automate(instance->MasterBypassID(), 1.0);
    const AudioData bypassed = Render(*instance, signal, {512}, 1024);
    for (size_t c = 0; c < 2; ++c)
      for (int i = 0; i < int(bypassed.Frames()); ++i)
        ASSERT_EQ(bypassed.mChannels[c][size_t(i)], signal.mChannels[c][size_t(1024 + i - latency)])
            << "channel " << c << ", frame " << 1024 + i;
    // And the instance did shape before the bypass.
    double difference = 0.0;
    for (int i = 0; i < 1024 - kOversamplingLatency; ++i)
      difference =
          std::max(difference, double(std::fabs(processed.mChannels[0][size_t(i + latency)] -
                                                signal.mChannels[0][size_t(i)])));
    EXPECT_GT(difference, 1e-3);
  }
}

// Leaving the master bypass: the bypassed frames are the input delayed by the latency, and
// the processing goes on with its filters cleared. With oversampling on and a neutral gain the
// path is a linear filter, so from there the output is that of a fresh instance fed the signal
// from the same frame on, not what the filters held from before the bypass.
TEST_F(InstanceTest, LeavingTheMasterBypassStartsTheFiltersCleared)
{
  const AudioData signal = TestSignal(2, 4096);
  constexpr int kBypassFrom = 768, kBypassTo = 1024;

  auto paused = NewStereoInstance();
  paused->Automate("5", 1.0);
  const AudioData before = Render(*paused, signal, {256}, 0, kBypassFrom);
  paused->Automate(paused->MasterBypassID(), 1.0);
  const AudioData bypassed = Render(*paused, signal, {256}, kBypassFrom, kBypassTo);
  paused->Automate(paused->MasterBypassID(), 0.0);
  const AudioData after = Render(*paused, signal, {256}, kBypassTo);

  auto fresh = NewStereoInstance();
  fresh->Automate("5", 1.0);
  const AudioData freshOut = Render(*fresh, signal, {256}, kBypassTo);

  double againstFresh = 0.0;
  for (size_t c = 0; c < 2; ++c)
  {
    for (int i = 0; i < kBypassTo - kBypassFrom; ++i)
      ASSERT_EQ(bypassed.mChannels[c][size_t(i)],
                signal.mChannels[c][size_t(kBypassFrom + i - kOversamplingLatency)])
          << "bypassed frame " << kBypassFrom + i;
    for (int i = 0; i < int(freshOut.Frames()); ++i)
      againstFresh = std::max(againstFresh, double(std::fabs(after.mChannels[c][size_t(i)] -
                                                             freshOut.mChannels[c][size_t(i)])));
  }
  EXPECT_LT(againstFresh, 1e-6);
  EXPECT_EQ(paused->Context().LatencyReports(), std::vector<int32_t>{kOversamplingLatency});
}

// A block longer than any before only sets the block size: in the middle of a stream the
// filters keep their audio, so every way of cutting the signal into blocks gives the same
// bits as steady blocks of 256 (oversampling on, where the filters hold 64 frames).
TEST_F(InstanceTest, ALongerBlockKeepsTheStreamContinuous)
{
  const AudioData signal = TestSignal(2, 4096);
  auto steady = NewStereoInstance();
  steady->Automate("5", 1.0);
  const AudioData steadyOut = Render(*steady, signal, {256});

  const std::vector<int> cuts[] = {
      {256, 256, 256, 1024}, // longer than any before, mid-stream
      {256, 256, 256, 512},  // 512 is the first limit: not longer
      {100, 300, 700, 2000}, // longer every time
      {1024},                // longer from the first block
  };
  for (const std::vector<int>& blocks : cuts)
  {
    SCOPED_TRACE(testing::PrintToString(blocks));
    auto grown = NewStereoInstance();
    grown->Automate("5", 1.0);
    const AudioData grownOut = Render(*grown, signal, blocks);
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < size_t(steadyOut.Frames()); ++i)
        ASSERT_EQ(grownOut.mChannels[c][i], steadyOut.mChannels[c][i])
            << "channel " << c << ", frame " << i;
  }
}

TEST_F(InstanceTest, ModuleCanBeUnloadedOnlyOnceItsInstancesAreReleased)
{
  auto module = Module::Load(ModulePath());
  auto instance = std::make_unique<Instance>(module, 0, float(kRate));
  EXPECT_FALSE(module->CanUnloadNow());
  instance.reset();
  EXPECT_TRUE(module->CanUnloadNow());
  EXPECT_TRUE(module->Unload());
}

} // namespace
} // namespace vuno_test
