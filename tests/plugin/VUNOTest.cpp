// The plug-in class as constructed: its parameters, the engine's first state, the framework's
// view of the configuration record, and the independence of two instances.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "PluginHarness.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{
using vuno_test::EngineSnapshot;
using vuno_test::SetParameter;

// Constructs the plug-in in memory filled with a bit pattern first, so that every value the
// test reads must have been written by the constructor.
class DirtyMemoryPlugin
{
public:
  // The memset has to come before the placement new, since afterwards the pattern would overwrite
  // the constructed object; any member the constructor skips still holds 0xA5 bytes.
  DirtyMemoryPlugin()
  {
    std::memset(mStorage, 0xA5, sizeof(mStorage));
    mPlugin = new (mStorage) VUNO(iplug::HostInstanceInfo{});
  }
  // Placement new leaves no delete to pair with, so the destructor is called by hand, once, and
  // the storage array goes away with the wrapper.
  ~DirtyMemoryPlugin() { mPlugin->~VUNO(); }
  VUNO& operator*() { return *mPlugin; }

private:
  // Aligned and sized as the plug-in so that the placement new on it is well formed.
  alignas(VUNO) unsigned char mStorage[sizeof(VUNO)];
  VUNO* mPlugin;
};

// Packs four characters into an int, first character in the top byte; each goes through uint8_t
// first so a character with its high bit set cannot spread sign bits into the other bytes.
constexpr int FourCC(char a, char b, char c, char d)
{
  return int((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
             (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}

// Reads the engine straight after construction in dirty memory: unity output gain, engaged,
// oversampling off with no latency, both range maps at a 0 input, followers, shaping gain and
// filter histories at zero, and the offsets at their first value.
TEST(VUNOTest, FreshEngineIsAtRestWithTheDefaultSettings)
{
  auto storage = std::make_unique<DirtyMemoryPlugin>();
  VUNO& plugin = **storage;

  EXPECT_EQ(vuno_test::Inspect(plugin).mOutputGain.load(), 1.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 1);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleFactor, 0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mOversample.Load().mOversampleLatency, 0);
  for (const RangeMap* map :
       {&vuno_test::Inspect(plugin).mAttackMap, &vuno_test::Inspect(plugin).mSustainMap})
  {
    // A 0 dB input is the middle of -15..15, so it maps to the middle of -100..100: (0 + 15) / 30
    // x 200 - 100 = 0.
    EXPECT_EQ(map->mInput.load(), 0.0);
    EXPECT_EQ(map->mInMin.load(), -15.0);
    EXPECT_EQ(map->mInMax.load(), 15.0);
    EXPECT_EQ(map->mOutMin.load(), -100.0);
    EXPECT_EQ(map->mOutMax.load(), 100.0);
    EXPECT_EQ(map->mOutput.load(), 0.0);
  }
  EXPECT_EQ(vuno_test::Inspect(plugin).mEnvMediumState, 0.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEnvFastState, 0.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEnvSlowState, 0.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mShapingGain, 0.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mDenormalOffset, 1e-15);

  for (const HalfBandFir* filter :
       {&vuno_test::Inspect(plugin).mUpsamplerL, &vuno_test::Inspect(plugin).mUpsamplerR,
        &vuno_test::Inspect(plugin).mDownsamplerL, &vuno_test::Inspect(plugin).mDownsamplerR})
  {
    EXPECT_EQ(filter->mOffset, 1e-15);
    for (int i = 0; i < HalfBandFir::kNumTaps; ++i)
      EXPECT_EQ(filter->mHistory[i], 0.0) << i;
  }
  EXPECT_EQ(plugin.GetLatency(), 0);
  EXPECT_EQ(plugin.GetSampleRate(), 48000.0);
  EXPECT_EQ(plugin.GetBlockSize(), 512);
}

// The five parameters as defined, written out here from the product's parameter list.
struct ParameterCase
{
  int mIndex;
  const char* mName;
  iplug::IParam::EParamType mKind;
  double mValue, mMin, mMax, mStep;
  int mDecimals, mFlags;
  const char* mLabel;
  // How many display texts the parameter carries; only Oversampling has them, one per step.
  int mValueTexts;
};

// Each case's default is checked as both the default and the current value, so the constructor
// must leave every parameter at its default, in memory that started dirty.
TEST(VUNOTest, ParametersHoldTheirDefinitionsAndDefaults)
{
  using iplug::IParam;
  const ParameterCase cases[] = {
      {0, "Attack", IParam::kTypeDouble, 0.0, -15.0, 15.0, 0.1, 1, 0, "dB", 0},
      {1, "Sustain", IParam::kTypeDouble, 0.0, -15.0, 15.0, 0.1, 1, 0, "dB", 0},
      {2, "Output", IParam::kTypeDouble, 0.0, -15.0, 15.0, 0.1, 1, 0, "dB", 0},
      {3, "Bypass", IParam::kTypeInt, 1.0, 0.0, 1.0, 1.0, 0, IParam::kFlagStepped, "", 0},
      {4, "Oversampling", IParam::kTypeInt, 0.0, 0.0, 1.0, 1.0, 0, IParam::kFlagStepped, "", 2},
  };
  auto storage = std::make_unique<DirtyMemoryPlugin>();
  VUNO& plugin = **storage;
  ASSERT_EQ(plugin.NParams(), 5);
  for (const ParameterCase& c : cases)
  {
    const IParam* param = plugin.GetParam(c.mIndex);
    EXPECT_STREQ(param->GetName(), c.mName);
    EXPECT_EQ(param->Type(), c.mKind) << c.mName;
    EXPECT_EQ(param->Value(), c.mValue) << c.mName;
    EXPECT_EQ(param->GetDefault(), c.mValue) << c.mName;
    EXPECT_EQ(param->GetMin(), c.mMin) << c.mName;
    EXPECT_EQ(param->GetMax(), c.mMax) << c.mName;
    EXPECT_EQ(param->GetStep(), c.mStep) << c.mName;
    EXPECT_EQ(param->GetDecimals(), c.mDecimals) << c.mName;
    EXPECT_EQ(param->GetFlags(), c.mFlags) << c.mName;
    EXPECT_STREQ(param->GetLabel(), c.mLabel);
    EXPECT_STREQ(param->GetGroup(), "");
    // All five, the stepped ones too, carry the same unit code.
    EXPECT_EQ(param->GetUnitCode(), 21) << c.mName;
    EXPECT_EQ(param->NumValueTexts(), c.mValueTexts) << c.mName;
  }
  EXPECT_EQ(plugin.GetParam(kOversampling)->GetDisplay(0.0), "OS Off");
  EXPECT_EQ(plugin.GetParam(kOversampling)->GetDisplay(1.0), "OS On");
}

TEST(VUNOTest, FrameworkKeepsTheConfigurationRecord)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  EXPECT_EQ(plugin.GetUniqueID(), FourCC('V', 'N', 'O', '1'));
  // The same ID twice, once built by FourCC and once as a literal, so a wrong byte order in FourCC
  // shows here.
  EXPECT_EQ(plugin.GetUniqueID(), 0x564E4F31);
  EXPECT_EQ(plugin.GetMfrID(), FourCC('K', 'e', 'l', 'v'));
  EXPECT_STREQ(plugin.GetPluginName(), "VUNO");
  EXPECT_STREQ(plugin.GetProductName(), "VUNO");
  EXPECT_STREQ(plugin.GetMfrName(), "Kelvance");
  EXPECT_EQ(plugin.GetPluginVersion(), 0x00020000);
  EXPECT_EQ(plugin.GetPluginVersionStr(), "v2.0.0");

  // The limits are half and twice the default size: 194 / 2 = 97, 194 x 2 = 388, 527 x 2 = 1054,
  // and 527 / 2 = 263.5, held as 263.
  EXPECT_EQ(plugin.GetEditorWidth(), 194);
  EXPECT_EQ(plugin.GetEditorHeight(), 527);
  EXPECT_EQ(plugin.GetMinWidth(), 97);
  EXPECT_EQ(plugin.GetMaxWidth(), 388);
  EXPECT_EQ(plugin.GetMinHeight(), 263);
  EXPECT_EQ(plugin.GetMaxHeight(), 1054);
  EXPECT_TRUE(plugin.HasEditor());
  EXPECT_TRUE(plugin.StateAsChunk());

  ASSERT_EQ(plugin.NPresets(), 1);
  EXPECT_STREQ(plugin.GetPresetName(0), "empty");
  EXPECT_EQ(plugin.MaxNChannels(true), 2);
  EXPECT_EQ(plugin.MaxNChannels(false), 2);
}

// Changes one instance's settings and runs audio through it, then holds a second instance made
// beside it to an untouched one in parameters, engine state, filters and latency.
TEST(VUNOTest, TwoInstancesHoldSeparateState)
{
  VUNO first{iplug::HostInstanceInfo{}}, second{iplug::HostInstanceInfo{}};
  const VUNO untouched{iplug::HostInstanceInfo{}};

  SetParameter(first, kAttack, 10.0);
  SetParameter(first, kBypass, 0.0);
  SetParameter(first, kOversampling, 1.0);
  vuno_test::StereoRun run(200);
  run.FillWithTestSignal();
  vuno_test::ProcessBlock(run, first, 0, run.Frames());
  // The reset comes before the comparisons, so whatever difference the first instance must still
  // show has to survive it, if only through its changed settings.
  first.ResetProcessing();

  for (int i = 0; i < kParamCount; ++i)
    EXPECT_EQ(second.GetParam(i)->Value(), untouched.GetParam(i)->Value()) << i;
  EXPECT_EQ(EngineSnapshot(second), EngineSnapshot(untouched));
  EXPECT_TRUE(vuno_test::SameFilters(second, untouched));
  EXPECT_EQ(second.GetLatency(), 0);
  // Without this check the equalities above could pass because the run changed nothing at all.
  EXPECT_NE(EngineSnapshot(first), EngineSnapshot(untouched));
  // Compares pointers: each instance owns its own parameter objects.
  EXPECT_NE(first.GetParam(kAttack), second.GetParam(kAttack));
}

} // namespace
