// The framework's AAX layer as a host sees it: the published host parameters, host
// automation reaching the framework and the engine, the render path (conversion, mono, slices,
// block growth, master bypass and leaving it), the latency report, and the effect-parameters
// base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "DescriptionHost.h"
#include "FrameworkComponent.h"
#include "InstanceContext.h"
#include "TestRenderRecord.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"
#include "WaitUntil.h"

namespace
{

using vuno_test::FrameworkComponent;
using vuno_test::kHostSampleRate;
using vuno_test::TestRenderRecord;
using vunohost::AutomationRecord;
using vunohost::InstanceContext;

// The effect-parameters base defines this identifier. The host lists it as parameter 0, ahead of
// the plug-in's own five.
constexpr const char* kMasterBypass = AAX_CEffectParameters::kMasterBypassID;

// Deterministic test signal: decaying bursts over low-level noise, within -1..1.
std::vector<float> Signal(int frames, uint32_t seed)
{
  // The same seed always gives the same samples, so reference and tested instances can be fed
  // identical input.
  std::vector<float> samples(static_cast<size_t>(frames));
  uint32_t state = seed;
  for (int i = 0; i < frames; ++i)
  {
    // This is a 32-bit linear congruential step. Unsigned overflow wraps modulo 2^32, so the
    // sequence depends only on the seed.
    state = state * 1664525u + 1013904223u;
    // state >> 8 lies in 0..2^24-1. Subtracting 2^23 and dividing by 2^23 yields noise in [-1, 1).
    const float noise = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    // The first 20 frames of every 300 are scaled by 0.9 and the rest by 0.05, so every sample
    // stays within -0.9..0.9.
    const float burst = (i % 300) < 20 ? 0.9f : 0.05f;
    samples[size_t(i)] = noise * burst;
  }
  return samples;
}

// One VUNO instance created through the factory and initialised by a test host.
struct HostedVUNO
{
  // The context is built with the host rate and a framework component of the given stem format.
  // The automation argument decides whether the context offers an automation delegate.
  explicit HostedVUNO(AAX_EStemFormat format = AAX_eStemFormat_Stereo, bool automation = true)
      : context(kHostSampleRate, FrameworkComponent(format))
  {
    context.OfferAutomationDelegate(automation);
    // effect is the same object as plugin, seen through its AAX_IEffectParameters base. The AddRef
    // below is balanced by the Release in the destructor.
    plugin = CreatePluginInstance(iplug::HostInstanceInfo());
    effect = plugin;
    effect->AddRef();
    context.Attach(effect);
    EXPECT_EQ(effect->Initialize(&context), AAX_SUCCESS);
    // The record is built after Initialize and refers to the effect, so it is declared last and
    // destroyed first.
    record = std::make_unique<TestRenderRecord>(*effect);
  }

  ~HostedVUNO()
  {
    // Uninitialize must run before the reference check, since it is where the host interfaces
    // taken at Initialize are given back.
    effect->Uninitialize();
    EXPECT_EQ(context.References(), 0) << "host interfaces not given back";
    effect->Release();
  }

  AAX_Result Update(const char* id, double normalizedValue)
  {
    // Updates go in with source AAX_eUpdateSource_Parameter, as host automation does. The result
    // is returned so tests can check refusals.
    return effect->UpdateParameterNormalizedValue(id, normalizedValue, AAX_eUpdateSource_Parameter);
  }

  std::string Display(const char* id, double normalizedValue) const
  {
    char text[64];
    EXPECT_EQ(effect->GetParameterStringFromValue(id, normalizedValue, text, sizeof(text)),
              AAX_SUCCESS);
    return text;
  }

  // Renders the given channels (one pointer per channel of the record) in place of a host.
  void Render(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int offset,
              int frames)
  {
    // Only the first in.size() slots are filled, so a mono render leaves the second pointers null.
    // At most two channels fit, and each vector must hold at least offset + frames samples.
    const float* inputs[2] = {};
    float* outputs[2] = {};
    for (size_t c = 0; c < in.size(); ++c)
    {
      inputs[c] = in[c].data() + offset;
      outputs[c] = out[c].data() + offset;
    }
    record->Render(inputs, outputs, int(in.size()), frames);
  }

  InstanceContext context;
  VUNO* plugin = nullptr;
  AAX_IEffectParameters* effect = nullptr;
  std::unique_ptr<TestRenderRecord> record;
};

// The engine's own block processing on float64 copies of the host's samples: what the render
// path must give, converted back to float32.
// `in` holds one or two channels; a missing right channel is zeros. setup gives the reference
// instance the settings of the instance under test.
std::vector<std::vector<float>> Reference(const std::vector<std::vector<float>>& in, int block,
                                          const std::function<void(HostedVUNO&)>& setup)
{
  // A separate fresh instance gets the same settings through setup, so both start from the same
  // engine state.
  HostedVUNO reference;
  setup(reference);
  const int frames = int(in[0].size());
  // Both channels start at zero, so with a mono input the right channel stays silent.
  std::vector<std::vector<double>> x(2, std::vector<double>(size_t(frames), 0.0));
  std::vector<std::vector<double>> y(2, std::vector<double>(size_t(frames), 0.0));
  for (size_t c = 0; c < in.size(); ++c)
    for (int i = 0; i < frames; ++i)
      x[c][size_t(i)] = double(in[c][size_t(i)]);
  // The blocks match the host render's, so the engine sees the same block boundaries. min shortens
  // the last block when frames is not a multiple of block; 1536 frames at 256 gives six full
  // blocks.
  for (int offset = 0; offset < frames; offset += block)
  {
    double* inputs[2] = {x[0].data() + offset, x[1].data() + offset};
    double* outputs[2] = {y[0].data() + offset, y[1].data() + offset};
    reference.plugin->ProcessAudioBlock(inputs, outputs, std::min(block, frames - offset));
  }
  // Rounding back to float32 here mirrors the render path, so the test can compare with exact
  // equality.
  std::vector<std::vector<float>> result(2, std::vector<float>(size_t(frames)));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
      result[size_t(c)][size_t(i)] = float(y[size_t(c)][size_t(i)]);
  return result;
}

HalfBandFir* const* Filters(VUNO& plugin)
{
  // The order is upsampler L, upsampler R, downsampler L, downsampler R. Because the array is
  // static thread_local, the returned pointer stays valid, and each call refills it for the
  // plug-in given.
  static thread_local HalfBandFir* filters[4];
  filters[0] = &vuno_test::Inspect(plugin).mUpsamplerL;
  filters[1] = &vuno_test::Inspect(plugin).mUpsamplerR;
  filters[2] = &vuno_test::Inspect(plugin).mDownsamplerL;
  filters[3] = &vuno_test::Inspect(plugin).mDownsamplerR;
  return filters;
}

bool HistoryIsZero(const HalfBandFir& filter)
{
  // A single non-zero tap anywhere in the history makes this false.
  for (double value : filter.mHistory)
    if (value != 0.0) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The host parameters.

struct HostParameterRow
{
  const char* mID;
  const char* mName;
  double mDefault; // normalised
  int32_t mSteps;
  int32_t mType;        // AAX_EParameterType
  const char* mDisplay; // the host's display of the default
};

// The rows follow the host's index order, with IDs "1".."5" matching indices 1..5. Every framework
// parameter reports 128 steps and a continuous type, even the switches; only the master bypass is
// discrete with 2 steps. A default of 0.5 is 0 dB in the middle of -15..15.
const HostParameterRow kHostParameters[] = {
    {kMasterBypass, "Master Bypass", 0.0, 2, AAX_eParameterType_Discrete, "on"},
    {"1", "Attack", 0.5, 128, AAX_eParameterType_Continuous, "0.00 dB"},
    {"2", "Sustain", 0.5, 128, AAX_eParameterType_Continuous, "0.00 dB"},
    {"3", "Output", 0.5, 128, AAX_eParameterType_Continuous, "0.00 dB"},
    {"4", "Bypass", 1.0, 128, AAX_eParameterType_Continuous, "1"},
    {"5", "Oversampling", 0.0, 128, AAX_eParameterType_Continuous, "0"},
};

TEST(IPlugAAXHostParameters, SixParametersMasterBypassFirstWithNamesDefaultsStepsAndDisplay)
{
  HostedVUNO host;
  int32_t count = 0;
  ASSERT_EQ(host.effect->GetNumberOfParameters(&count), AAX_SUCCESS);
  // Six parameters: the master bypass plus the plug-in's five.
  ASSERT_EQ(count, 6);

  char bypassID[32];
  ASSERT_EQ(host.effect->GetMasterBypassParameter(bypassID, sizeof(bypassID)), AAX_SUCCESS);
  EXPECT_STREQ(bypassID, kMasterBypass);

  // Each index must round-trip: index to ID and ID back to the same index.
  for (int32_t index = 0; index < count; ++index)
  {
    const HostParameterRow& row = kHostParameters[index];
    SCOPED_TRACE(row.mName);
    char id[32], name[64];
    ASSERT_EQ(host.effect->GetParameterIDFromIndex(index, id, sizeof(id)), AAX_SUCCESS);
    EXPECT_STREQ(id, row.mID);
    int32_t foundIndex = -1;
    EXPECT_EQ(host.effect->GetParameterIndex(row.mID, &foundIndex), AAX_SUCCESS);
    EXPECT_EQ(foundIndex, index);
    ASSERT_EQ(host.effect->GetParameterName(row.mID, name, sizeof(name)), AAX_SUCCESS);
    EXPECT_STREQ(name, row.mName);

    double defaultValue = -1.0, value = -1.0;
    EXPECT_EQ(host.effect->GetParameterDefaultNormalizedValue(row.mID, &defaultValue), AAX_SUCCESS);
    EXPECT_EQ(host.effect->GetParameterNormalizedValue(row.mID, &value), AAX_SUCCESS);
    EXPECT_EQ(defaultValue, row.mDefault);
    EXPECT_EQ(value, row.mDefault);

    int32_t steps = 0, type = -1;
    AAX_CBoolean automatable = 0;
    EXPECT_EQ(host.effect->GetParameterNumberOfSteps(row.mID, &steps), AAX_SUCCESS);
    EXPECT_EQ(host.effect->GetParameterType(row.mID, &type), AAX_SUCCESS);
    EXPECT_EQ(host.effect->GetParameterIsAutomatable(row.mID, &automatable), AAX_SUCCESS);
    EXPECT_EQ(steps, row.mSteps);
    EXPECT_EQ(type, row.mType);
    EXPECT_EQ(automatable, 1);

    EXPECT_EQ(host.Display(row.mID, row.mDefault), row.mDisplay);
  }
}

TEST(IPlugAAXHostParameters, HostDisplayAcrossTheRange)
{
  struct Case
  {
    const char* mID;
    double mNormalized;
    const char* mDisplay;
  };
  // The host display uses two decimals. Attack at 0.25 gives -15 + 0.25 * 30 = -7.5, shown as
  // "-7.50 dB", and 0.5 + 0.35/30 gives 0.35 dB. The switches step first, so 0.4 shows 0 and 0.6
  // shows 1.
  const Case cases[] = {
      {"1", 0.0, "-15.00 dB"},
      {"1", 1.0, "15.00 dB"},
      {"1", 0.25, "-7.50 dB"},
      {"3", 0.6, "3.00 dB"},
      {"2", 0.5 + 0.35 / 30.0, "0.35 dB"},
      {"4", 0.0, "0"},
      {"4", 0.4, "0"},
      {"4", 0.6, "1"},
      {"5", 1.0, "1"},
      {kMasterBypass, 1.0, "bypass"},
      {kMasterBypass, 0.0, "on"},
  };
  HostedVUNO host;
  for (const Case& c : cases)
    EXPECT_EQ(host.Display(c.mID, c.mNormalized), c.mDisplay) << c.mID << " at " << c.mNormalized;
}

TEST(IPlugAAXHostParameters, UnknownIdentifiersAreRefusedByEveryQuery)
{
  HostedVUNO host;
  AAX_IEffectParameters& effect = *host.effect;
  // The list covers IDs just outside the range, an empty ID, the bypass ID in another case, and a
  // null pointer.
  for (const char* id : {"0", "6", "", "masterbypassid", static_cast<const char*>(nullptr)})
  {
    SCOPED_TRACE(id ? id : "(null)");
    // The buffer is pre-filled so the final check shows that no refused query wrote to it.
    char text[16] = "unchanged";
    double value = 0.0;
    int32_t number = 0;
    AAX_CBoolean flag = 0;
    EXPECT_EQ(effect.GetParameterIndex(id, &number), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterName(id, text, sizeof(text)), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterIsAutomatable(id, &flag), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterNumberOfSteps(id, &number), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterType(id, &number), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterNormalizedValue(id, &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterDefaultNormalizedValue(id, &value),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GetParameterStringFromValue(id, 0.5, text, sizeof(text)),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.SetParameterNormalizedValue(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(host.Update(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_STREQ(text, "unchanged");
  }
  char id[16] = "unchanged";
  EXPECT_EQ(effect.GetParameterIDFromIndex(6, id, sizeof(id)), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(effect.GetParameterIDFromIndex(-1, id, sizeof(id)), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_STREQ(id, "unchanged");
  // No gesture is recorded, so refused set requests never reached the host.
  EXPECT_TRUE(host.context.Gestures().empty());
}

TEST(IPlugAAXHostParameters, TextsAreCutToTheCallersBufferAndNeverOverflowIt)
{
  HostedVUNO host;
  struct Case
  {
    int32_t mCapacity;
    const char* mExpected;
  };
  // The capacity includes the terminator. 12 leaves room for 11 characters, and 13 fits
  // "Oversampling" whole.
  for (const Case& c : {Case{1, ""}, Case{5, "Over"}, Case{12, "Oversamplin"},
                        Case{13, "Oversampling"}, Case{40, "Oversampling"}})
  {
    char buffer[48];
    std::memset(buffer, '#', sizeof(buffer));
    ASSERT_EQ(host.effect->GetParameterName("5", buffer, c.mCapacity), AAX_SUCCESS);
    EXPECT_STREQ(buffer, c.mExpected);
    // Every byte at or past the capacity must still hold the '#' fill.
    for (size_t i = size_t(c.mCapacity); i < sizeof(buffer); ++i)
      ASSERT_EQ(buffer[i], '#') << "capacity " << c.mCapacity << " overflowed at " << i;
  }

  char buffer[8];
  std::memset(buffer, '#', sizeof(buffer));
  // A capacity of zero or less is refused as an invalid argument, and the buffer stays untouched.
  EXPECT_EQ(host.effect->GetParameterName("5", buffer, 0), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(host.effect->GetMasterBypassParameter(buffer, -3), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(host.effect->GetMasterBypassParameter(buffer, sizeof(buffer)), AAX_SUCCESS);
  // An 8-byte buffer receives the first 7 characters of the master bypass ID.
  EXPECT_STREQ(buffer, "MasterB");
  // A capacity of 6 cuts the host display "-15.00 dB" to "-15.0".
  EXPECT_EQ(host.effect->GetParameterStringFromValue("1", 0.0, buffer, 6), AAX_SUCCESS);
  EXPECT_STREQ(buffer, "-15.0");
}

// ---------------------------------------------------------------------------------------------
// Host automation.

TEST(IPlugAAXAutomation, HostUpdatesReachTheFrameworkParametersAndTheEngine)
{
  HostedVUNO host;
  VUNO& plugin = *host.plugin;

  // Normalised 1.0 is +15 dB on the framework parameter, and the engine's attack map reads 100 at
  // that end.
  ASSERT_EQ(host.Update("1", 1.0), AAX_SUCCESS);
  EXPECT_EQ(plugin.GetParam(kAttack)->Value(), 15.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mAttackMap.mOutput.load(), 100.0);
  ASSERT_EQ(host.Update("1", 0.5), AAX_SUCCESS);
  EXPECT_EQ(plugin.GetParam(kAttack)->Value(), 0.0) << "normalised 0.5 is 0 dB";
  EXPECT_EQ(vuno_test::Inspect(plugin).mAttackMap.mOutput.load(), 0.0);

  ASSERT_EQ(host.Update("3", 0.0), AAX_SUCCESS);
  EXPECT_EQ(plugin.GetParam(kOutput)->Value(), -15.0);
  // The engine holds the output level as a linear gain: 10^(-15/20), about 0.178.
  EXPECT_NEAR(vuno_test::Inspect(plugin).mOutputGain.load(), std::pow(10.0, -15.0 / 20.0), 1e-15);

  // Bypass at 0 disengages the engine. At 0.7 it steps back to 1 and engages again.
  ASSERT_EQ(host.Update("4", 0.0), AAX_SUCCESS);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 0);
  ASSERT_EQ(host.Update("4", 0.7), AAX_SUCCESS);
  EXPECT_EQ(plugin.GetParam(kBypass)->Value(), 1.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 1);

  // Oversampling on gives the engine a factor of 2 and a latency of 64. At 0.2 it steps back to 0,
  // so both return to 0.
  ASSERT_EQ(host.Update("5", 1.0), AAX_SUCCESS);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleFactor, 2);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleLatency, 64);
  double normalized = -1.0;
  EXPECT_EQ(host.effect->GetParameterNormalizedValue("5", &normalized), AAX_SUCCESS);
  EXPECT_EQ(normalized, 1.0);
  ASSERT_EQ(host.Update("5", 0.2), AAX_SUCCESS);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleFactor, 0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleLatency, 0);
}

TEST(IPlugAAXAutomation, FrameworkParameterUpdatesAreCountedTheMasterBypassIsNot)
{
  HostedVUNO host;
  int32_t changes = -1;
  EXPECT_EQ(host.effect->GetNumberOfChanges(&changes), AAX_SUCCESS);
  EXPECT_EQ(changes, 0);

  // Of these four updates, two change framework parameters. The master bypass changes no framework
  // parameter, and the unknown "9" is refused.
  host.Update("2", 0.75);
  host.Update("5", 1.0);
  host.Update(kMasterBypass, 1.0);
  host.Update("9", 1.0);
  EXPECT_EQ(host.effect->GetNumberOfChanges(&changes), AAX_SUCCESS);
  EXPECT_EQ(changes, 2);

  // The master bypass changed only itself: no framework parameter, no engine setting.
  double bypass = 0.0;
  EXPECT_EQ(host.effect->GetParameterNormalizedValue(kMasterBypass, &bypass), AAX_SUCCESS);
  EXPECT_EQ(bypass, 1.0);
  EXPECT_EQ(vuno_test::Inspect(*host.plugin).mEngaged.load(), 1);
  // Sustain at 0.75 is -15 + 0.75 * 30 = 7.5 dB. Bypass keeps its default of 1, and Oversampling
  // was set to 1.
  const double expected[] = {0.0, 7.5, 0.0, 1.0, 1.0};
  for (int i = 0; i < kParamCount; ++i)
    EXPECT_EQ(host.plugin->GetParam(i)->Value(), expected[i]);

  int32_t chunks = 0;
  EXPECT_EQ(host.effect->GetNumberOfChunks(&chunks), AAX_SUCCESS);
  EXPECT_EQ(chunks, 1);
}

TEST(IPlugAAXAutomation, EveryGrantedUpdatePostsTheNextStateNumber)
{
  HostedVUNO host;
  host.context.KeepPackets(true);
  // The master bypass update is granted too, so it posts a state number. The unknown "7" posts
  // none.
  host.Update("1", 0.1);
  host.Update(kMasterBypass, 1.0);
  host.Update("7", 0.1); // refused: no packet
  const auto& packets = host.context.Packets();
  ASSERT_EQ(packets.size(), 2u);
  for (size_t i = 0; i < packets.size(); ++i)
  {
    EXPECT_EQ(packets[i].mField, iplug::kFieldCurrentStateNumber);
    ASSERT_EQ(packets[i].mData.size(), sizeof(int64_t));
    int64_t stateNumber = 0;
    std::memcpy(&stateNumber, packets[i].mData.data(), sizeof(stateNumber));
    // State numbers start at 1 and rise by one for each granted update.
    EXPECT_EQ(stateNumber, int64_t(i) + 1);
  }
}

TEST(IPlugAAXAutomation, EditorGestureTouchesSetsAndReleasesThroughTheHost)
{
  HostedVUNO host;
  host.plugin->BeginInformHostOfParamChange(kSustain);
  host.plugin->InformHostOfParamChange(kSustain, 0.75);
  host.plugin->EndInformHostOfParamChange(kSustain);

  // Begin and End each reach the host twice in this record, and the value once, as a set request
  // on "2".
  const std::vector<AutomationRecord> expected = {
      {AutomationRecord::kTouch, "2", 0.0},       {AutomationRecord::kTouch, "2", 0.0},
      {AutomationRecord::kSetRequest, "2", 0.75}, {AutomationRecord::kRelease, "2", 0.0},
      {AutomationRecord::kRelease, "2", 0.0},
  };
  EXPECT_EQ(host.context.Gestures(), expected) << vunohost::ToString(host.context.Gestures());
  // The host granted the request: the value came back as an update.
  EXPECT_EQ(host.plugin->GetParam(kSustain)->Value(), 7.5);
  double normalized = 0.0;
  host.effect->GetParameterNormalizedValue("2", &normalized);
  EXPECT_EQ(normalized, 0.75);
}

TEST(IPlugAAXAutomation, WithoutAnAutomationDelegateASetIsAppliedAtOnce)
{
  // No automation delegate is offered, so the set cannot go through the host and is applied to the
  // framework and the engine directly.
  HostedVUNO host(AAX_eStemFormat_Stereo, false);
  host.plugin->BeginInformHostOfParamChange(kOversampling);
  EXPECT_EQ(host.effect->SetParameterNormalizedValue("5", 1.0), AAX_SUCCESS);
  host.plugin->EndInformHostOfParamChange(kOversampling);
  EXPECT_TRUE(host.context.AutomationRecords().empty());
  EXPECT_EQ(host.plugin->GetParam(kOversampling)->Value(), 1.0);
  EXPECT_EQ(vuno_test::Inspect(*host.plugin).mOversample.Load().mOversampleFactor, 2);
}

// A small plug-in on the same framework that records what the AAX layer does to it.
class RecordingPlug final : public iplug::IPlugAAX
{
public:
  // A two-parameter configuration with mono and stereo layouts; the unique ID is a four-character
  // code.
  RecordingPlug() : iplug::IPlugAAX(iplug::HostInstanceInfo(), Config())
  {
    GetParam(0)->ConfigureDouble("Gain", 0.0, -10.0, 10.0, 0.1, "dB");
    GetParam(1)->ConfigureInt("Switch", 0, 0, 1);
  }

  // Each change is recorded, then passed on so the AAX layer's own handling still runs.
  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override
  {
    mChanges.push_back({paramIdx, source});
    iplug::IPlugAAX::OnParamChange(paramIdx, source, sampleOffset);
  }
  // This is the path the idle timer takes to hand queued values to the editor. Here it only
  // records them, and every value must arrive normalised.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override
  {
    mSent.push_back({paramIdx, value});
    EXPECT_TRUE(normalized);
  }
  // Doubles every sample; remembers the frame counts.
  void ProcessAudioBlock(iplug::sample** inputs, iplug::sample** outputs, int frames) override
  {
    mBlocks.push_back(frames);
    // Always two channels: every call that reaches this processor in these tests is stereo.
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i)
        outputs[c][i] = 2.0 * inputs[c][i];
  }
  // Counts each reset so tests can tell when the AAX layer clears the processing.
  void ResetProcessing() override { ++mResets; }

  struct Change
  {
    int mIndex;
    iplug::EParamSource mSource;
  };
  struct Sent
  {
    int mIndex;
    double mValue;
  };
  std::vector<Change> mChanges;
  std::vector<Sent> mSent;
  std::vector<int> mBlocks;
  int mResets = 0;

private:
  static iplug::PluginConfig Config()
  {
    iplug::PluginConfig config;
    config.mParamCount = 2;
    config.mChannelIOSpec = "1-1 2-2";
    config.mUniqueID = AAX_FourCC('T', 'e', 's', 't');
    config.mHasEditor = true;
    return config;
  }
};

struct HostedRecordingPlug
{
  explicit HostedRecordingPlug(AAX_EStemFormat format = AAX_eStemFormat_Stereo)
      : context(kHostSampleRate, FrameworkComponent(format))
  {
    // The plug-in is created with new and holds one reference, which the destructor's Release
    // gives back.
    plug = new RecordingPlug();
    plug->AddRef();
    context.Attach(plug);
    EXPECT_EQ(plug->Initialize(&context), AAX_SUCCESS);
    record = std::make_unique<TestRenderRecord>(*plug);
  }
  ~HostedRecordingPlug()
  {
    // The record refers to the plug-in, so it goes before Uninitialize and Release.
    record.reset();
    plug->Uninitialize();
    plug->Release();
  }
  InstanceContext context;
  RecordingPlug* plug = nullptr;
  std::unique_ptr<TestRenderRecord> record;
};

TEST(IPlugAAXAutomation, HostUpdatesAreAnnouncedWithTheSourceHost)
{
  HostedRecordingPlug host;
  ASSERT_EQ(host.plug->mResets, 1) << "EffectInit resets the processing";
  // Drops the changes recorded during Initialize, so only the host updates below are counted.
  host.plug->mChanges.clear();
  // ID "2" is framework index 1 and "1" is index 0. The master bypass produces no OnParamChange.
  host.plug->UpdateParameterNormalizedValue("2", 1.0, AAX_eUpdateSource_Parameter);
  host.plug->UpdateParameterNormalizedValue("1", 0.25, AAX_eUpdateSource_Parameter);
  host.plug->UpdateParameterNormalizedValue(kMasterBypass, 1.0, AAX_eUpdateSource_Parameter);
  ASSERT_EQ(host.plug->mChanges.size(), 2u);
  EXPECT_EQ(host.plug->mChanges[0].mIndex, 1);
  EXPECT_EQ(host.plug->mChanges[1].mIndex, 0);
  for (const auto& change : host.plug->mChanges)
  {
    EXPECT_EQ(change.mSource, iplug::kParamSourceHost);
    EXPECT_STREQ(iplug::ParamSourceName(change.mSource), "Host");
  }
  // Normalised 0.25 on Gain is -10 + 0.25 * 20 = -5 dB.
  EXPECT_EQ(host.plug->GetParam(0)->Value(), -5.0);
}

TEST(IPlugAAXAutomation, AtMost512ValuesWaitForTheEditorTheRestAreDropped)
{
  HostedRecordingPlug host;
  constexpr int kUpdates = 600;
  // Param "1" receives the values 0, 1/600, 2/600 and so on.
  for (int i = 0; i < kUpdates; ++i)
    host.plug->UpdateParameterNormalizedValue("1", i / double(kUpdates),
                                              AAX_eUpdateSource_Parameter);
  int32_t changes = 0;
  host.plug->GetNumberOfChanges(&changes);
  EXPECT_EQ(changes, kUpdates) << "dropped values still count as changes";

  host.plug->OnIdleTimer();
  // The idle timer delivers only the first 512 queued values; the remaining 88 were dropped when
  // they arrived.
  ASSERT_EQ(host.plug->mSent.size(), 512u);
  for (size_t i = 0; i < host.plug->mSent.size(); ++i)
  {
    EXPECT_EQ(host.plug->mSent[i].mIndex, 0);
    // The tolerance allows for the round trip through normalised and plain values.
    EXPECT_NEAR(host.plug->mSent[i].mValue, double(i) / kUpdates, 1e-12);
  }

  // Drained: the next value gets through again.
  host.plug->UpdateParameterNormalizedValue("2", 1.0, AAX_eUpdateSource_Parameter);
  host.plug->OnIdleTimer();
  ASSERT_EQ(host.plug->mSent.size(), 513u);
  EXPECT_EQ(host.plug->mSent.back().mIndex, 1);
  EXPECT_EQ(host.plug->mSent.back().mValue, 1.0);
}

TEST(IPlugAAXAutomation, TimerWakeupDeliversQueuedValuesThroughTheIdleTimer)
{
  HostedRecordingPlug host;
  host.plug->UpdateParameterNormalizedValue("2", 1.0, AAX_eUpdateSource_Parameter);
  // The idle timer ticks every 20 ms on this (the constructing) thread when it is pumped:
  // pump it until the value has come through.
  AAX_Result wakeup = AAX_SUCCESS;
  // WaitUntil keeps checking the condition and calls TimerWakeup between checks, up to kWaitBound.
  ASSERT_TRUE(vuno_test::WaitUntil([&] { return !host.plug->mSent.empty(); }, vuno_test::kWaitBound,
                                   [&] { wakeup = host.plug->TimerWakeup(); }));
  EXPECT_EQ(wakeup, AAX_SUCCESS);
  ASSERT_EQ(host.plug->mSent.size(), 1u);
  EXPECT_EQ(host.plug->mSent[0].mIndex, 1);
}

// ---------------------------------------------------------------------------------------------
// Render path.

TEST(IPlugAAXRender, LongBlocksAreProcessedInSlicesAndConvertedBothWays)
{
  HostedRecordingPlug host;
  constexpr int kFrames = 20000;
  std::vector<std::vector<float>> in = {Signal(kFrames, 1), Signal(kFrames, 2)};
  // The output is pre-filled with 9, so any frame left unwritten would fail the comparison.
  std::vector<std::vector<float>> out(2, std::vector<float>(kFrames, 9.0f));
  const float* inputs[2] = {in[0].data(), in[1].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  host.record->Render(inputs, outputs, 2, kFrames);

  // 20000 frames are split into slices of at most 8192: 8192 + 8192 + 3616.
  EXPECT_EQ(host.plug->mBlocks, (std::vector<int>{8192, 8192, 3616}));
  EXPECT_EQ(host.plug->mResets, 2) << "one at EffectInit, one for the longer block";
  // The check is exact: float to double, times 2, then back to float, exactly as the processor
  // computes.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(out[size_t(c)][size_t(i)], float(2.0 * double(in[size_t(c)][size_t(i)])))
          << "channel " << c << " frame " << i;
}

TEST(IPlugAAXRender, AnEmptyBlockStillReachesTheProcessor)
{
  HostedRecordingPlug host;
  float sample = 0.0f;
  const float* inputs[2] = {&sample, &sample};
  float* outputs[2] = {&sample, &sample};
  host.record->Render(inputs, outputs, 2, 0);
  // Even a zero-frame call reaches the processor, with a frame count of 0.
  EXPECT_EQ(host.plug->mBlocks, std::vector<int>{0});
}

TEST(IPlugAAXRender, BlockGrowthResetsBeforeTheMasterBypassCheck)
{
  HostedRecordingPlug host(AAX_eStemFormat_Mono);
  // The bypass is set before any render, so the longer 1024-frame block arrives while bypassed.
  host.plug->UpdateParameterNormalizedValue(kMasterBypass, 1.0, AAX_eUpdateSource_Parameter);
  std::vector<float> in = Signal(1024, 3), out(1024, 0.0f);
  const float* inputs[1] = {in.data()};
  float* outputs[1] = {out.data()};
  host.record->Render(inputs, outputs, 1, 1024);
  EXPECT_EQ(host.plug->mResets, 2);
  EXPECT_TRUE(host.plug->mBlocks.empty()) << "the processor is not called under master bypass";
  EXPECT_EQ(out, in) << "no latency reported: the input passes unchanged";
  host.record->Render(inputs, outputs, 1, 1024);
  // The same length again causes no further reset.
  EXPECT_EQ(host.plug->mResets, 2) << "not longer than before";
}

// One render call of a reset case, and the resets counted after it (EffectInit's included).
struct RenderStep
{
  int mFrames;
  bool mBypassed;
  int mResets;
};

struct ResetCase
{
  const char* mName;
  std::vector<RenderStep> mSteps;
};

// gtest uses this to print a case's name in failure messages.
void PrintTo(const ResetCase& resets, std::ostream* out)
{
  *out << resets.mName;
}

class IPlugAAXResets : public testing::TestWithParam<ResetCase>
{
};

// A reset clears what the filters hold: silent before the first processed frame and after a
// master bypass (where the held audio is stale), an audible cut anywhere else.
TEST_P(IPlugAAXResets, ResetsNeverCutAContinuousStream)
{
  HostedRecordingPlug host;
  std::vector<float> in = Signal(20000, 6), out(in.size());
  const float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {out.data(), out.data()};
  std::vector<int> processed;
  for (size_t s = 0; s < GetParam().mSteps.size(); ++s)
  {
    const RenderStep& step = GetParam().mSteps[s];
    // Each step sets the master bypass first, then renders.
    host.plug->UpdateParameterNormalizedValue(kMasterBypass, step.mBypassed ? 1.0 : 0.0,
                                              AAX_eUpdateSource_Parameter);
    host.record->Render(inputs, outputs, 2, step.mFrames);
    EXPECT_EQ(host.plug->mResets, step.mResets) << "after render call " << s;
    // Each processed call adds one entry, as the processor sees at most kMaxBlockFrames frames at
    // once.
    if (!step.mBypassed)
      processed.push_back(std::min(step.mFrames, iplug::IPlugAAX::kMaxBlockFrames));
  }
  EXPECT_EQ(host.plug->mBlocks, processed) << "the processor is not called under master bypass";
}

// A longer block resets only while no frame has been processed yet. A first processed call after a
// bypass resets once, even when it is also longer. A zero-frame bypassed call does not count as a
// bypass.
INSTANTIATE_TEST_SUITE_P(
    Streams, IPlugAAXResets,
    testing::Values(
        ResetCase{"FirstBlockLonger", {{513, false, 2}, {513, false, 2}}},
        ResetCase{"LongerMidStream", {{256, false, 1}, {1024, false, 1}, {8192, false, 1}}},
        ResetCase{"LongerAfterAnEmptyBlock", {{0, false, 1}, {1024, false, 2}}},
        ResetCase{"LongerWhileBypassedFromTheStart",
                  {{1024, true, 2}, {2048, false, 3}, {256, false, 3}}},
        ResetCase{
            "LeavingTheBypass",
            {{256, false, 1}, {256, true, 1}, {256, true, 1}, {256, false, 2}, {256, false, 2}}},
        ResetCase{"LeavingTheBypassWithALongerBlock",
                  {{256, false, 1}, {256, true, 1}, {1024, false, 2}}},
        ResetCase{"AnEmptyBypassedCall", {{256, false, 1}, {0, true, 1}, {256, false, 1}}}),
    [](const testing::TestParamInfo<ResetCase>& step) { return std::string(step.param.mName); });

struct StemCase
{
  AAX_EStemFormat mFormat;
  int mChannels;
};

class IPlugAAXRenderStems : public testing::TestWithParam<StemCase>
{
};

std::string StemName(const testing::TestParamInfo<StemCase>& stem)
{
  // Names the two instantiations by channel count.
  return stem.param.mChannels == 1 ? "Mono" : "Stereo";
}

// The render path gives exactly the engine's float64 result, rounded to float32; a mono
// component's engine sees zeros on the right.
TEST_P(IPlugAAXRenderStems, OutputIsTheEnginesResultOnTheHostsChannels)
{
  const StemCase stem = GetParam();
  constexpr int kFrames = 1536, kBlock = 256;
  HostedVUNO host(stem.mFormat);
  host.Update("1", 0.9); // Attack +12 dB
  host.Update("2", 0.3); // Sustain -6 dB

  std::vector<std::vector<float>> in = {Signal(kFrames, 7), Signal(kFrames, 8)};
  // The mono case keeps only the first channel.
  in.resize(size_t(stem.mChannels));
  std::vector<std::vector<float>> out(size_t(stem.mChannels), std::vector<float>(kFrames, 0.0f));
  // The host blocks match the reference's block size, so both engines see identical block
  // boundaries.
  for (int offset = 0; offset < kFrames; offset += kBlock)
    host.Render(in, out, offset, kBlock);

  const std::vector<std::vector<float>> expected = Reference(in, kBlock,
                                                             [](HostedVUNO& reference)
                                                             {
                                                               reference.Update("1", 0.9);
                                                               reference.Update("2", 0.3);
                                                             });

  bool shaped = false;
  for (int c = 0; c < stem.mChannels; ++c)
    for (int i = 0; i < kFrames; ++i)
    {
      // Exact float equality: the render path must add nothing beyond the float32 conversion.
      ASSERT_EQ(out[size_t(c)][size_t(i)], expected[size_t(c)][size_t(i)])
          << "channel " << c << " frame " << i;
      // At least one sample must differ from the input, so the equality above is not trivially met
      // by a pass-through.
      shaped = shaped || out[size_t(c)][size_t(i)] != in[size_t(c)][size_t(i)];
    }
  EXPECT_TRUE(shaped) << "the settings should change the signal";
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, IPlugAAXRenderStems,
                         testing::Values(StemCase{AAX_eStemFormat_Mono, 1},
                                         StemCase{AAX_eStemFormat_Stereo, 2}),
                         StemName);

TEST(IPlugAAXRender, MonoComponentLeavesASecondOutputBufferUntouched)
{
  HostedVUNO host(AAX_eStemFormat_Mono);
  constexpr int kFrames = 512;
  std::vector<std::vector<float>> in = {Signal(kFrames, 4), Signal(kFrames, 5)};
  std::vector<std::vector<float>> out = {std::vector<float>(kFrames, 0.0f),
                                         std::vector<float>(kFrames, 0.25f)};
  host.Render(in, out, 0, kFrames);
  // The mono component gives the record one channel, so the second buffer keeps its 0.25 fill.
  EXPECT_EQ(out[1], std::vector<float>(kFrames, 0.25f));
  EXPECT_NE(out[0], std::vector<float>(kFrames, 0.0f));
}

struct GrowthCase
{
  std::vector<int> mBlocks; // block sizes; the filters are filled before the last one
  bool mCleared;            // the last block found them cleared
};

void PrintTo(const GrowthCase& growth, std::ostream* out)
{
  *out << "blocks";
  for (int frames : growth.mBlocks)
    *out << " " << frames;
  *out << (growth.mCleared ? ", last clears" : ", last keeps");
}

class IPlugAAXBlockGrowth : public testing::TestWithParam<GrowthCase>
{
};

// With oversampling off the filters do not run, so what the last block leaves in their
// history shows whether it reset them: only a longer block before any processed frame does.
TEST_P(IPlugAAXBlockGrowth, ABlockLongerThanAnyBeforeClearsTheFiltersOnlyBeforeTheFirstFrame)
{
  const GrowthCase growth = GetParam();
  HostedVUNO host;
  for (size_t b = 0; b < growth.mBlocks.size(); ++b)
  {
    const int frames = growth.mBlocks[b];
    // Just before the last block, every filter history is filled with non-zero values 0.001 * (k +
    // 1). An all-zero history afterwards can then only come from a reset.
    if (b + 1 == growth.mBlocks.size())
      for (int f = 0; f < 4; ++f)
        for (int k = 0; k < HalfBandFir::kNumTaps; ++k)
          Filters(*host.plugin)[f]->mHistory[k] = 0.001 * (k + 1);
    std::vector<std::vector<float>> in = {Signal(frames, 11), Signal(frames, 12)};
    std::vector<std::vector<float>> out(2, std::vector<float>(size_t(frames)));
    host.Render(in, out, 0, frames);
  }
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(HistoryIsZero(*Filters(*host.plugin)[f]), growth.mCleared) << "filter " << f;
  const double followers = vuno_test::Inspect(*host.plugin).mEnvMediumState +
                           vuno_test::Inspect(*host.plugin).mEnvFastState;
  EXPECT_GT(followers, 0.0) << "the followers are not reset";
}

// Each case passes only when the last block is longer than every earlier one and no frame was
// processed before it, as with {513} or {0, 1024}. 512 alone, or any longer block after processed
// frames, keeps the histories.
INSTANTIATE_TEST_SUITE_P(
    Blocks, IPlugAAXBlockGrowth,
    testing::Values(GrowthCase{{512}, false}, GrowthCase{{513}, true}, GrowthCase{{0, 1024}, true},
                    GrowthCase{{64, 512}, false}, GrowthCase{{512, 1024}, false},
                    GrowthCase{{1024, 1024}, false}, GrowthCase{{1024, 256}, false},
                    GrowthCase{{600, 601}, false}, GrowthCase{{64, 20000}, false}));

TEST(IPlugAAXLatency, OversamplingOnThenOffReports64Then0)
{
  HostedVUNO host;
  constexpr int kFrames = 256;
  std::vector<std::vector<float>> in = {Signal(kFrames, 1), Signal(kFrames, 2)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));

  host.Render(in, out, 0, kFrames);
  // With oversampling off, the latency stays 0 and nothing is reported.
  EXPECT_TRUE(host.context.LatencyReports().empty());

  host.Update("5", 1.0);
  host.Render(in, out, 0, kFrames);
  host.Render(in, out, 0, kFrames);
  // Two renders with oversampling on give a single report of 64, not one per render.
  EXPECT_EQ(host.context.LatencyReports(), std::vector<int32_t>{64});
  EXPECT_EQ(host.plugin->GetLatency(), 64);

  host.Update("5", 0.0);
  host.Render(in, out, 0, kFrames);
  EXPECT_EQ(host.context.LatencyReports(), (std::vector<int32_t>{64, 0}));
  EXPECT_EQ(host.plugin->GetLatency(), 0);
}

struct BypassCase
{
  bool mOversampling; // latency 64 when on, else 0
  AAX_EStemFormat mFormat;
  int mChannels;
  bool mSecondBypass; // bypassed once before, then processed again
};

void PrintTo(const BypassCase& bypass, std::ostream* out)
{
  *out << (bypass.mChannels == 1 ? "mono" : "stereo") << ", latency "
       << (bypass.mOversampling ? 64 : 0) << (bypass.mSecondBypass ? ", second bypass" : "");
}

class IPlugAAXMasterBypass : public testing::TestWithParam<BypassCase>
{
};

// From the first bypassed frame on: the frames before the bypass come out first, as the
// latency holds them back, and nothing of an earlier bypass.
TEST_P(IPlugAAXMasterBypass, OutputIsTheInputDelayedByTheReportedLatency)
{
  // The latency is 64 with oversampling on, otherwise 0.
  const BypassCase bypass = GetParam();
  const int latency = bypass.mOversampling ? 64 : 0;
  const size_t channels = size_t(bypass.mChannels);
  HostedVUNO host(bypass.mFormat);
  if (bypass.mOversampling) host.Update("5", 1.0);
  std::vector<std::vector<float>> processedIn; // the last processed block's input
  // Renders one 512-frame block from the given seed and keeps its input. Those are the samples the
  // latency still holds when the bypass starts.
  const auto process = [&](uint32_t seed)
  {
    processedIn.assign(channels, Signal(512, seed));
    std::vector<std::vector<float>> out(channels, std::vector<float>(512));
    host.Render(processedIn, out, 0, 512);
  };
  process(21);
  if (bypass.mSecondBypass)
  {
    // A bypassed stretch of constant 0.5. None of it may reappear in the later bypassed output.
    std::vector<std::vector<float>> in(channels, std::vector<float>(100, 0.5f)), out = in;
    host.Update(kMasterBypass, 1.0);
    host.Render(in, out, 0, 100);
    host.Update(kMasterBypass, 0.0);
    process(22);
  }
  ASSERT_EQ(host.plugin->GetLatency(), latency);

  host.Update(kMasterBypass, 1.0);
  // These snapshots are taken after bypass is on but before any bypassed render, to show that the
  // bypassed renders leave the engine as it stood.
  std::vector<double> historyBefore(
      std::begin(vuno_test::Inspect(*host.plugin).mUpsamplerL.mHistory),
      std::end(vuno_test::Inspect(*host.plugin).mUpsamplerL.mHistory));
  const double followerBefore = vuno_test::Inspect(*host.plugin).mEnvMediumState;

  constexpr int kFrames = 300;
  std::vector<std::vector<float>> in(channels, std::vector<float>(kFrames));
  // Each channel gets distinct values 1 + i + 1000 * c, so a wrong delay or a swapped channel
  // shows up.
  for (size_t c = 0; c < channels; ++c)
    for (int i = 0; i < kFrames; ++i)
      in[c][size_t(i)] = float(1 + i + 1000 * int(c));
  // The output is pre-filled with -1, so an unwritten frame fails.
  std::vector<std::vector<float>> out(channels, std::vector<float>(kFrames, -1));
  // Blocks of 100 frames: the delay carries over block boundaries.
  for (int offset = 0; offset < kFrames; offset += 100)
    host.Render(in, out, offset, 100);

  // With latency 64, frames 0..63 must be processedIn[448..511], the tail of the last processed
  // block. From there on, frame i is in[i - 64], so frame 64 gives 1.
  for (size_t c = 0; c < channels; ++c)
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(out[c][size_t(i)], i < latency ? processedIn[c][size_t(512 - latency + i)]
                                               : in[c][size_t(i - latency)])
          << "channel " << c << " frame " << i;

  // The engine stood still.
  EXPECT_EQ(std::vector<double>(std::begin(vuno_test::Inspect(*host.plugin).mUpsamplerL.mHistory),
                                std::end(vuno_test::Inspect(*host.plugin).mUpsamplerL.mHistory)),
            historyBefore);
  EXPECT_EQ(vuno_test::Inspect(*host.plugin).mEnvMediumState, followerBefore);
  // A report exists only when oversampling changed the latency from 0 to 64.
  EXPECT_EQ(host.context.LatencyReports().size(), bypass.mOversampling ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Latencies, IPlugAAXMasterBypass,
                         testing::Values(BypassCase{false, AAX_eStemFormat_Stereo, 2, false},
                                         BypassCase{true, AAX_eStemFormat_Stereo, 2, false},
                                         BypassCase{true, AAX_eStemFormat_Mono, 1, false},
                                         BypassCase{false, AAX_eStemFormat_Stereo, 2, true},
                                         BypassCase{true, AAX_eStemFormat_Stereo, 2, true}));

class IPlugAAXLeavingMasterBypass : public testing::TestWithParam<BypassCase>
{
};

// After a master bypass the processing goes on from where it stood, but with its filters
// cleared: the same bits as an instance reset at that point, not the audio they held.
TEST_P(IPlugAAXLeavingMasterBypass, TheFirstProcessedBlockStartsWithClearedFilters)
{
  const BypassCase bypass = GetParam();
  const size_t channels = size_t(bypass.mChannels);
  constexpr int kFrames = 256;
  // Digital silence after a loud passage: anything replayed stands out.
  const std::vector<std::vector<float>> silence(channels, std::vector<float>(kFrames, 0.0f));
  enum class Pause
  {
    kBypass,
    kReset,
    kNone
  };
  // Each call builds a fresh instance with the same settings and input, so the three runs differ
  // only in the pause.
  const auto render = [&](Pause pause)
  {
    HostedVUNO host(bypass.mFormat);
    host.Update("1", 0.9); // Attack +12 dB
    if (bypass.mOversampling) host.Update("5", 1.0);
    // The input is 512 frames of the loud signal. The output starts as a copy and is overwritten
    // by the render.
    std::vector<std::vector<float>> in(channels, Signal(512, 41)), out = in;
    host.Render(in, out, 0, 512);
    if (pause == Pause::kBypass)
    {
      host.Update(kMasterBypass, 1.0);
      host.Render(in, out, 0, 512);
      host.Update(kMasterBypass, 0.0);
    }
    if (pause == Pause::kReset) host.plugin->ResetProcessing();
    std::vector<std::vector<float>> quiet = silence, result = silence;
    host.Render(quiet, result, 0, kFrames);
    return result;
  };
  const std::vector<std::vector<float>> afterBypass = render(Pause::kBypass);
  // Leaving the bypass must give bit for bit what an explicit ResetProcessing gives.
  EXPECT_EQ(afterBypass, render(Pause::kReset));

  const std::vector<std::vector<float>> held = render(Pause::kNone);
  double largestAfterBypass = 0.0, largestHeld = 0.0;
  for (size_t c = 0; c < channels; ++c)
    for (int i = 0; i < kFrames; ++i)
    {
      largestAfterBypass =
          std::max(largestAfterBypass, double(std::fabs(afterBypass[c][size_t(i)])));
      largestHeld = std::max(largestHeld, double(std::fabs(held[c][size_t(i)])));
    }
  EXPECT_LT(largestAfterBypass, 1e-9) << "silence in, silence out";
  // With oversampling on, the run without a pause leaves audible output from the filters' held
  // audio. With it off, there is nothing held to tell the runs apart.
  if (bypass.mOversampling)
    EXPECT_GT(largestHeld, 1e-2) << "the filters held the loud passage";
  else
    EXPECT_EQ(afterBypass, held) << "at the input rate the filters hold nothing";
}

INSTANTIATE_TEST_SUITE_P(Latencies, IPlugAAXLeavingMasterBypass,
                         testing::Values(BypassCase{false, AAX_eStemFormat_Stereo, 2, false},
                                         BypassCase{true, AAX_eStemFormat_Stereo, 2, false},
                                         BypassCase{true, AAX_eStemFormat_Mono, 1, false}));

// ---------------------------------------------------------------------------------------------
// Render records.

TEST(IPlugAAXRenderRecords, ResetFieldDataZeroFillsAndPutsTheInstanceInSlot23)
{
  vunohost::DescriptionHost services;
  // Host services are installed so that failed assertions inside the plug-in are collected as
  // notes. The last line removes them again.
  AAX_CHostServices::Set(&services);
  HostedVUNO host;

  // The pointer starts at a non-null dummy value, so the check below proves that ResetFieldData
  // replaced it.
  iplug::AAX_SIPlugPrivateData privateData{reinterpret_cast<iplug::AAX_CIPlugParameters*>(1)};
  EXPECT_EQ(
      host.effect->ResetFieldData(iplug::kFieldPrivateData, &privateData, sizeof(privateData)),
      AAX_SUCCESS);
  // The private-data field receives the plug-in instance as its AAX_CIPlugParameters base.
  EXPECT_EQ(privateData.mInstance, static_cast<iplug::AAX_CIPlugParameters*>(host.plugin));
  EXPECT_TRUE(services.Calls().AssertionNotes().empty());

  unsigned char placeholder[4] = {1, 2, 3, 4};
  // Any other field is zero-filled over its full size.
  EXPECT_EQ(host.effect->ResetFieldData(iplug::kFieldMeters, placeholder, sizeof(placeholder)),
            AAX_SUCCESS);
  EXPECT_EQ(std::vector<unsigned char>(placeholder, placeholder + 4),
            std::vector<unsigned char>(4, 0));
  EXPECT_TRUE(services.Calls().AssertionNotes().empty());

  // A private-data field of the wrong size is reported; a short one is not written past.
  unsigned char shortField[6] = {9, 9, 9, 9, 9, 9};
  // A size of 4 still succeeds. Only those 4 bytes are zeroed, and the size mismatch is noted as
  // one assertion.
  EXPECT_EQ(host.effect->ResetFieldData(iplug::kFieldPrivateData, shortField, 4), AAX_SUCCESS);
  EXPECT_EQ(std::vector<unsigned char>(shortField, shortField + 6),
            (std::vector<unsigned char>{0, 0, 0, 0, 9, 9}));
  EXPECT_EQ(services.Calls().AssertionNotes(),
            std::vector<std::string>{"iDataSize == sizeof(AAX_SIPlugPrivateData)"});
  AAX_CHostServices::Set(nullptr);
}

TEST(IPlugAAXRenderRecords, RecordsWithoutAnInstanceAreSkipped)
{
  HostedVUNO host;
  constexpr int kFrames = 64;
  std::vector<float> in = Signal(kFrames, 9);
  std::vector<float> outs[3] = {std::vector<float>(kFrames, 5.0f),
                                std::vector<float>(kFrames, 5.0f),
                                std::vector<float>(kFrames, 5.0f)};
  int32_t frames = kFrames;
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[3][2] = {{outs[0].data(), outs[0].data()},
                          {outs[1].data(), outs[1].data()},
                          {outs[2].data(), outs[2].data()}};
  // The three records have no private data, private data without an instance, and the hosted
  // plug-in.
  iplug::AAX_SIPlugPrivateData empty{nullptr}, named{host.plugin};
  iplug::RenderInfo records[3]{};
  iplug::AAX_SIPlugPrivateData* privateData[3] = {nullptr, &empty, &named};
  for (int r = 0; r < 3; ++r)
  {
    records[r].mAudioInputs = inputs;
    records[r].mAudioOutputs = outputs[r];
    records[r].mBufferLength = &frames;
    records[r].mPrivateData = privateData[r];
  }
  // The range also holds a null entry between the records.
  void* range[] = {&records[0], nullptr, &records[1], &records[2]};
  // RenderAudioProc walks the pointers from begin to end. Null entries and records without an
  // instance leave their outputs at the 5.0 fill; only the last record is rendered.
  iplug::AAX_CIPlugParameters::RenderAudioProc(range, range + 4);

  EXPECT_EQ(outs[0], std::vector<float>(kFrames, 5.0f));
  EXPECT_EQ(outs[1], std::vector<float>(kFrames, 5.0f));
  EXPECT_NE(outs[2], std::vector<float>(kFrames, 5.0f));
}

TEST(IPlugAAXLifecycle, InitializeTakesTheHostSampleRateAndUninitializeGivesBackTheHost)
{
  InstanceContext context(96000.0f, FrameworkComponent());
  VUNO* plugin = CreatePluginInstance(iplug::HostInstanceInfo());
  AAX_IEffectParameters* effect = plugin;
  effect->AddRef();
  // Before Initialize, the instance holds its own rate of 48000. Initialize replaces it with the
  // host's 96000.
  EXPECT_EQ(plugin->GetSampleRate(), 48000.0);
  // One history tap is set non-zero so the check below shows that Initialize cleared it.
  vuno_test::Inspect(*plugin).mUpsamplerL.mHistory[3] = 1.0;
  ASSERT_EQ(effect->Initialize(&context), AAX_SUCCESS);
  EXPECT_EQ(plugin->GetSampleRate(), 96000.0);
  EXPECT_TRUE(HistoryIsZero(vuno_test::Inspect(*plugin).mUpsamplerL))
      << "EffectInit resets the processing";
  // The instance holds two host references while initialised. Uninitialize must release both.
  EXPECT_EQ(context.References(), 2) << "controller and automation delegate";
  ASSERT_EQ(effect->Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(context.References(), 0);
  effect->Release();
}

} // namespace
