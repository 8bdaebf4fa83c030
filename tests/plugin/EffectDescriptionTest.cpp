// VUNO's AAX description through a recording host: the effect and its two components, the
// name pieces, the setup record's defaults and the product's values, the stem-format table,
// and what each failing host call does to the result, the assertions and the calls after it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "AAX_Exception.h"
#include "AAX_VCollection.h"
#include "DescriptionHost.h"
#include "EffectDescription.h"
#include "IPlugAAX_Procs.h"

using vunohost::DescriptionHost;
using vunohost::HostCall;

namespace
{

// Drives VUNO's effect description through GetEffectDescriptions, AddEffectNames and
// AAXRegisterPlugin against a DescriptionHost that logs every call and can refuse chosen ones. It
// also checks the helpers StemFormatForChannels, InitComponentSetupDefaults and FillComponentSetup
// directly. The fixture installs the host as AAX_CHostServices for each test, and Describe builds
// a fresh collection on it every time. Outline reduces the log to what the descriptor, the
// collection and the assertion service receive, so the effect-level order can be compared as one
// list. The failure tests separate results ORed into the returned code and reported by assertion,
// results that are ignored, and failures that throw out of a component's registration.
constexpr int32_t kStemNone = int32_t(0xFF9C0000);
// The value every type ID starts at after InitComponentSetupDefaults.
constexpr uint32_t kNone = 0x6E6F6E65; // 'none'

class EffectDescriptionTest : public testing::Test
{
protected:
  void SetUp() override { AAX_CHostServices::Set(&mHost); }
  void TearDown() override { AAX_CHostServices::Set(nullptr); }

  // Building the collection logs host.NewCollection. The collection lives only for this call, so
  // each Describe gets its own collection0.
  AAX_Result Describe()
  {
    AAX_VCollection collection(&mHost);
    return GetEffectDescriptions(&collection);
  }

  // The log without the components' and maps' own calls, and without the collection made
  // by the host: what the effect and the package are given.
  std::vector<std::string> Outline() const
  {
    std::vector<std::string> outline;
    // The rfind(prefix, 0) == 0 checks are prefix tests. Any call on services is an assertion and
    // is reduced to "assert", so only its position is compared.
    for (const HostCall& call : mHost.Calls().All())
      if (call.mObject.rfind("component", 0) != 0 && call.mObject.rfind("map", 0) != 0 &&
          call.mObject != "host")
        outline.push_back(call.mObject == "services" ? "assert" : call.ToString());
    return outline;
  }

  DescriptionHost mHost;
};

TEST_F(EffectDescriptionTest, DescribesOneEffectWithAMonoAndAStereoComponent)
{
  ASSERT_EQ(Describe(), AAX_SUCCESS);

  // Names and category come first, then the two components in turn, then both procedures and
  // AddEffect. The manufacturer name and package version follow the effect.
  EXPECT_EQ(
      Outline(),
      (std::vector<std::string>{
          "collection0.NewDescriptor(descriptor0)", "descriptor0.AddName(\"VUNO\")",
          "collection0.AddPackageName(\"VUNO\")", "descriptor0.AddCategory(2)",
          "descriptor0.NewComponentDescriptor(component0)", "descriptor0.AddComponent(component0)",
          "descriptor0.NewComponentDescriptor(component1)", "descriptor0.AddComponent(component1)",
          "descriptor0.AddProcPtr(proc, 0)", "descriptor0.AddProcPtr(proc, 1)",
          "collection0.AddEffect(\"com.kelvance.aax.VUNO\", descriptor0)",
          "collection0.SetManufacturerName(\"Kelvance\")",
          "collection0.SetPackageVersion(0x00020000)"}));

  // Mono: 'Kelv', 'VNO1', 'IEF1', 'IEA1'; bypassable, transport, multi-mono allowed.
  EXPECT_EQ(
      mHost.Calls().Properties("map0"),
      (std::vector<std::string>{"56=0x00000000", "51=0x00000001", "52=0x00000001", "60=0x00000001",
                                "300=0x00000001", "306=0x00000001", "11=0x4B656C76",
                                "12=0x564E4F31", "13=0x49454631", "14=0x49454131"}));
  // The second component is stereo: 51 and 52 are 0x00010002, and 13 and 14 carry the second pair
  // of type IDs.
  EXPECT_EQ(
      mHost.Calls().Properties("map1"),
      (std::vector<std::string>{"56=0x00000000", "51=0x00010002", "52=0x00010002", "60=0x00000001",
                                "300=0x00000001", "306=0x00000001", "11=0x4B656C76",
                                "12=0x564E4F31", "13=0x49454632", "14=0x49454132"}));

  // Both components: the transport node and nothing else wanted.
  for (const char* component : {"component0", "component1"})
  {
    SCOPED_TRACE(component);
    std::vector<std::string> nodes;
    int placeholders = 0;
    for (const HostCall& call : mHost.Calls().On(component))
    {
      if (call.mMethod == "AddMIDINode") nodes.push_back(call.ToString());
      if (call.mMethod == "AddPrivateData" && call.mNumbers.at(1) == 4) ++placeholders;
      EXPECT_NE(call.mMethod, "AddSideChainIn");
      EXPECT_NE(call.mMethod, "AddAuxOutputStem");
      EXPECT_NE(call.mMethod, "AddMeters");
    }
    EXPECT_EQ(nodes, std::vector<std::string>{std::string(component) +
                                              ".AddMIDINode(7, 3, \"Transport\", 0x0000FFFF)"});
    // One fewer than the blank record's 20, because slot 7 now holds the transport node.
    EXPECT_EQ(placeholders, 19);
  }

  const std::vector<HostCall> procs = mHost.Calls().Of("AddProcPtr");
  ASSERT_EQ(procs.size(), 2u);
  // Procedure 0 is the parameters factory and procedure 1 is the GUI factory.
  EXPECT_EQ(procs[0].mProc, reinterpret_cast<AAX_CProcPtr>(&CreateEffectParametersProc));
  EXPECT_EQ(procs[1].mProc, reinterpret_cast<AAX_CProcPtr>(&CreateEffectGuiProc));
  // No assertion is raised when every call succeeds.
  EXPECT_TRUE(mHost.Calls().On("services").empty());
}

TEST_F(EffectDescriptionTest, NoDescriptorDescribesNothing)
{
  // Refusing the descriptor factory returns AAX_ERROR_NULL_OBJECT right away, and nothing beyond
  // the descriptor creation is logged.
  mHost.Calls().Fail("NewDescriptor", 0, -1);
  EXPECT_EQ(Describe(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mHost.Calls().Lines(),
            (std::vector<std::string>{"host.NewCollection(collection0)",
                                      "collection0.NewDescriptor(descriptor0)"}));
}

TEST_F(EffectDescriptionTest, FailingCategoryIsReportedAfterEachComponentAndAtTheEnd)
{
  mHost.Calls().Fail("AddCategory", 0, AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(Describe(), AAX_ERROR_INVALID_ARGUMENT);

  // The failed category result is asserted after each AddComponent and again after the procedures.
  // AddEffect is skipped, but the manufacturer and version are still set.
  EXPECT_EQ(
      Outline(),
      (std::vector<std::string>{
          "collection0.NewDescriptor(descriptor0)", "descriptor0.AddName(\"VUNO\")",
          "collection0.AddPackageName(\"VUNO\")", "descriptor0.AddCategory(2)",
          "descriptor0.NewComponentDescriptor(component0)", "descriptor0.AddComponent(component0)",
          "assert", "descriptor0.NewComponentDescriptor(component1)",
          "descriptor0.AddComponent(component1)", "assert", "descriptor0.AddProcPtr(proc, 0)",
          "descriptor0.AddProcPtr(proc, 1)", "assert",
          "collection0.SetManufacturerName(\"Kelvance\")",
          "collection0.SetPackageVersion(0x00020000)"}));

  for (const HostCall& call : mHost.Calls().Of("HandleAssertFailure"))
  {
    const std::string file = call.mTexts.at(0);
    // Only the file name's suffix is compared, so the directory in the assertion path does not
    // matter.
    EXPECT_EQ(file.substr(file.size() - std::strlen("EffectDescription.cpp")),
              "EffectDescription.cpp");
    EXPECT_GT(call.mNumbers.at(0), 0); // line
    EXPECT_EQ(call.mTexts.at(1), "err == AAX_SUCCESS");
    EXPECT_EQ(call.mNumbers.at(1), 1); // flags
  }
}

// One combination case. Each failure hits the first call of its method, and the case lists the
// expected result, the assertion count, and whether AddEffect is reached.
struct OrCase
{
  const char* mName;
  std::vector<std::pair<const char*, AAX_Result>> mFailures; // method (first call) and code
  AAX_Result mExpected;
  int mExpectedAssertions;
  bool mExpectEffect;
};

class EffectDescriptionResults : public EffectDescriptionTest,
                                 public testing::WithParamInterface<OrCase>
{
};

// The result is the OR of the results the description uses; ignored calls never count.
TEST_P(EffectDescriptionResults, ResultCombinesTheUsedCallsOnly)
{
  const OrCase& c = GetParam();
  // Occurrence 0 refuses only the first call of each method. The second AddProcPtr, for example,
  // still succeeds.
  for (const auto& failure : c.mFailures)
    mHost.Calls().Fail(failure.first, 0, failure.second);

  EXPECT_EQ(Describe(), c.mExpected);

  EXPECT_EQ(int(mHost.Calls().Of("HandleAssertFailure").size()), c.mExpectedAssertions);
  EXPECT_EQ(mHost.Calls().Of("AddEffect").size(), c.mExpectEffect ? 1u : 0u);
  // Whatever fails here, the manufacturer, the version and both components are always registered.
  EXPECT_EQ(mHost.Calls().Of("SetManufacturerName").size(), 1u);
  EXPECT_EQ(mHost.Calls().Of("SetPackageVersion").size(), 1u);
  EXPECT_EQ(mHost.Calls().Of("AddComponent").size(), 2u);
}

// The manufacturer, package-name and package-version results are ignored. A failing AddName before
// the components is asserted after each component and at the end (3), and its code is ORed with
// the procedure's.
INSTANTIATE_TEST_SUITE_P(
    Failures, EffectDescriptionResults,
    testing::Values(
        OrCase{"ManufacturerName",
               {{"SetManufacturerName", AAX_ERROR_INVALID_ARGUMENT}},
               AAX_SUCCESS,
               0,
               true},
        OrCase{
            "PackageName", {{"AddPackageName", AAX_ERROR_INVALID_ARGUMENT}}, AAX_SUCCESS, 0, true},
        OrCase{
            "PackageVersion", {{"SetPackageVersion", AAX_ERROR_NULL_OBJECT}}, AAX_SUCCESS, 0, true},
        // Failing after the components: reported once, where the effect would be added.
        OrCase{"ProcPtr",
               {{"AddProcPtr", AAX_ERROR_INVALID_ARGUMENT}},
               AAX_ERROR_INVALID_ARGUMENT,
               1,
               false},
        OrCase{"AddEffect",
               {{"AddEffect", AAX_ERROR_INVALID_PARAMETER_ID}},
               AAX_ERROR_INVALID_PARAMETER_ID,
               1,
               true},
        OrCase{"NameAndProcPtr",
               {{"AddName", AAX_ERROR_INVALID_PARAMETER_ID},
                {"AddProcPtr", AAX_ERROR_INVALID_CHUNK_ID}},
               AAX_Result(AAX_ERROR_INVALID_PARAMETER_ID | AAX_ERROR_INVALID_CHUNK_ID),
               3,
               false}),
    [](const testing::TestParamInfo<OrCase>& param) { return param.param.mName; });

// One throwing case: which component's AddAudioIn fails and how many components were added before
// it.
struct ThrowCase
{
  const char* mName;
  int mAudioInOccurrence; // the configuration whose AddAudioIn fails
  size_t mComponentsAdded;
};

class EffectDescriptionThrows : public EffectDescriptionTest,
                                public testing::WithParamInterface<ThrowCase>
{
};

// A failure inside a component's registration leaves at once: nothing else is described.
TEST_P(EffectDescriptionThrows, FailingComponentEndsTheDescription)
{
  mHost.Calls().Fail("AddAudioIn", GetParam().mAudioInOccurrence, AAX_ERROR_INVALID_ARGUMENT);
  try
  {
    Describe();
    FAIL() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), AAX_ERROR_INVALID_ARGUMENT);
  }
  EXPECT_EQ(mHost.Calls().Lines(false).back(),
            "component" + std::to_string(GetParam().mAudioInOccurrence) + ".AddAudioIn(0)");
  EXPECT_EQ(mHost.Calls().Of("AddComponent").size(), GetParam().mComponentsAdded);
  // The component whose AddAudioIn fails was created but not added, so there is one more
  // NewComponentDescriptor than AddComponent.
  EXPECT_EQ(mHost.Calls().Of("NewComponentDescriptor").size(), GetParam().mComponentsAdded + 1);
  // The throw leaves before any result check, so no assertion is raised.
  EXPECT_TRUE(mHost.Calls().Of("HandleAssertFailure").empty());
}

INSTANTIATE_TEST_SUITE_P(Configurations, EffectDescriptionThrows,
                         testing::Values(ThrowCase{"First", 0, 0}, ThrowCase{"Second", 1, 1}),
                         [](const testing::TestParamInfo<ThrowCase>& param)
                         { return param.param.mName; });

// Through the registration entry the host gets the failing code, and no definition.
TEST_F(EffectDescriptionTest, HostGetsTheCodeOfAFailureInConfiguration0)
{
  // The code of the refused call is what the plugin entry returns to the host.
  mHost.Calls().Fail("AddAudioIn", 0, AAX_ERROR_INVALID_PARAMETER_ID);
  IACFUnknown* definition = nullptr;
  EXPECT_EQ(AAXRegisterPlugin(&mHost, &definition), AAX_ERROR_INVALID_PARAMETER_ID);
  // The definition out-pointer is left null, and none of the later description steps are reached.
  EXPECT_EQ(definition, nullptr);
  for (const char* method : {"AddProcPtr", "AddEffect", "SetManufacturerName", "SetPackageVersion",
                             "GetPluginDefinition"})
    EXPECT_TRUE(mHost.Calls().Of(method).empty()) << method;
}

struct NameCase
{
  const char* mName;
  std::vector<std::string> mPieces;
};

class EffectNames : public EffectDescriptionTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(EffectNames, PiecesGoToTheDescriptorThenThePackageInOrder)
{
  // AddEffectNames is tested alone, on a descriptor and collection created here.
  AAX_VCollection collection(&mHost);
  AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
  EXPECT_EQ(AddEffectNames(GetParam().mName, descriptor, &collection), AAX_SUCCESS);

  std::vector<std::string> expected{"collection0.NewDescriptor(descriptor0)"};
  for (const std::string& piece : GetParam().mPieces)
  {
    expected.push_back("descriptor0.AddName(\"" + piece + "\")");
    expected.push_back("collection0.AddPackageName(\"" + piece + "\")");
  }
  std::vector<std::string> log = mHost.Calls().Lines();
  // Drops the first line, which is the host's NewCollection logged by the collection's
  // constructor.
  log.erase(log.begin()); // the host's NewCollection
  EXPECT_EQ(log, expected);
}

// Names split on newline, and the first empty piece ends the list. "\nVUNO" gives nothing,
// "A\n\nB" gives only A, a trailing newline adds nothing, and empty or null names give no pieces.
INSTANTIATE_TEST_SUITE_P(
    Names, EffectNames,
    testing::Values(NameCase{"VUNO", {"VUNO"}},
                    NameCase{"VUNO Transient Shaper\nVUNO", {"VUNO Transient Shaper", "VUNO"}},
                    NameCase{"A\nB\nC", {"A", "B", "C"}}, NameCase{"\nVUNO", {}},
                    NameCase{"A\n\nB", {"A"}}, NameCase{"VUNO\n", {"VUNO"}}, NameCase{"", {}},
                    NameCase{nullptr, {}}));

TEST_F(EffectDescriptionTest, NameResultsAreOredAndPackageResultsIgnored)
{
  // The first and second AddName fail with different codes, and the third AddPackageName fails.
  mHost.Calls().Fail("AddName", 0, AAX_ERROR_INVALID_PARAMETER_ID);
  mHost.Calls().Fail("AddName", 1, AAX_ERROR_INVALID_CHUNK_ID);
  mHost.Calls().Fail("AddPackageName", 2, AAX_ERROR_NULL_OBJECT);
  AAX_VCollection collection(&mHost);
  // The result is the OR of the two name codes. The package-name failure leaves no trace in it.
  EXPECT_EQ(AddEffectNames("A\nB\nC", collection.NewDescriptor(), &collection),
            AAX_Result(AAX_ERROR_INVALID_PARAMETER_ID | AAX_ERROR_INVALID_CHUNK_ID));
  EXPECT_EQ(mHost.Calls().Of("AddName").size(), 3u); // a failure does not stop the names
}

struct StemCase
{
  int mChannels;
  int32_t mFormat;
};

class StemFormats : public testing::TestWithParam<StemCase>
{
};

TEST_P(StemFormats, ChannelCountMapsToItsFormatOnEitherSide)
{
  // The input has one bus of the tested size. The outputs have a stereo bus 0 and the tested size
  // at bus 1, so input bus 0, output bus 1 and the fixed output bus 0 are checked.
  iplug::IOConfig config;
  config.mBusInfo[iplug::kInput].push_back({iplug::kInput, GetParam().mChannels});
  config.mBusInfo[iplug::kOutput].push_back({iplug::kOutput, 2});
  config.mBusInfo[iplug::kOutput].push_back({iplug::kOutput, GetParam().mChannels});

  EXPECT_EQ(StemFormatForChannels(config, 0, 0), GetParam().mFormat);
  EXPECT_EQ(StemFormatForChannels(config, 1, 1), GetParam().mFormat);
  // Output bus 0 always has 2 channels, so it must give the same format as the 2-channel row.
  EXPECT_EQ(StemFormatForChannels(config, 1, 0), 0x00010002);
}

// Only 1 to 10 and 16 channels map to a format. Zero, 11, 12, 15, 17, negative counts and 65538
// all give kStemNone.
INSTANTIATE_TEST_SUITE_P(
    Table, StemFormats,
    testing::Values(StemCase{1, 0x00000001}, StemCase{2, 0x00010002}, StemCase{3, 0x00020003},
                    StemCase{4, 0x000E0004}, StemCase{5, 0x00050005}, StemCase{6, 0x00060006},
                    StemCase{7, 0x000B0007}, StemCase{8, 0x000C0008}, StemCase{9, 0x00120009},
                    StemCase{10, 0x000D000A}, StemCase{16, 0x00130010}, StemCase{0, kStemNone},
                    StemCase{11, kStemNone}, StemCase{12, kStemNone}, StemCase{15, kStemNone},
                    StemCase{17, kStemNone}, StemCase{-1, kStemNone},
                    StemCase{-2147483647, kStemNone}, StemCase{65538, kStemNone}));

// With no input bus, no output bus 1, and the index -1, every lookup gives kStemNone instead of
// reading past the bus lists.
TEST(StemFormatsMissingBus, MissingBusHasNoStem)
{
  iplug::IOConfig config;
  config.mBusInfo[iplug::kOutput].push_back({iplug::kOutput, 1});
  EXPECT_EQ(StemFormatForChannels(config, 0, 0), kStemNone);
  EXPECT_EQ(StemFormatForChannels(config, 1, 1), kStemNone);
  EXPECT_EQ(StemFormatForChannels(config, 1, -1), kStemNone);
}

TEST(ComponentSetup, DefaultsOverwriteEveryField)
{
  ComponentSetupInfo setup;
  // Every byte is set to 0x5A, so any field the initializer skipped would keep that pattern and
  // fail its check.
  std::memset(static_cast<void*>(&setup), 0x5A, sizeof(setup));
  // The initializer returns the same object it was given.
  ComponentSetupInfo& returned = InitComponentSetupDefaults(setup);
  EXPECT_EQ(&returned, &setup);

  EXPECT_FALSE(setup.mHasGlobalMidiNode);
  EXPECT_STREQ(setup.mGlobalMidiNodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMidiMask, 0xFFFFu);
  EXPECT_FALSE(setup.mHasInputMidiNode);
  EXPECT_STREQ(setup.mInputMidiNodeName, "InputMIDI");
  EXPECT_EQ(setup.mInputMidiChannelMask, 0xFFFFu);
  EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0);
  EXPECT_FALSE(setup.mHasOutputMidiNode);
  EXPECT_STREQ(setup.mOutputMidiNodeName, "OutputMIDI");
  EXPECT_EQ(setup.mOutputMidiChannelMask, 0xFFFFu);
  EXPECT_FALSE(setup.mHasTransportNode);
  EXPECT_STREQ(setup.mTransportNodeName, "Transport");
  EXPECT_EQ(setup.mMeterCount, 0);
  EXPECT_EQ(setup.mMeterIDs, nullptr);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  // All 32 aux entries are reset: no name and the format 0x00000001.
  for (int i = 0; i < 32; ++i)
  {
    EXPECT_EQ(setup.mAuxStemNames[i], nullptr) << i;
    EXPECT_EQ(setup.mAuxStemFormats[i], 0x00000001) << i;
  }
  EXPECT_EQ(setup.mHybridInputStemFormat, kStemNone);
  EXPECT_EQ(setup.mHybridOutputStemFormat, kStemNone);
  EXPECT_EQ(setup.mMainInputStemFormat, 0x00000001);
  EXPECT_EQ(setup.mMainOutputStemFormat, 0x00000001);
  EXPECT_FALSE(setup.mHostDrawsGUI);
  EXPECT_TRUE(setup.mBypassable);
  EXPECT_FALSE(setup.mWantsSideChain);
  EXPECT_EQ(setup.mMakerTypeID, kNone);
  EXPECT_EQ(setup.mProductTypeID, kNone);
  EXPECT_EQ(setup.mNativeTypeID, kNone);
  EXPECT_EQ(setup.mOfflineTypeID, kNone);
  EXPECT_TRUE(setup.mMultiMonoAllowed);
  EXPECT_EQ(setup.mLatencySamples, 0);
}

TEST(ComponentSetup, FillWritesTheProductsValuesAndLeavesTheRest)
{
  std::vector<iplug::IOConfig> configs;
  int a, b, c, d;
  // The two space-separated layouts parse into two configurations. The four counts written to a to
  // d are not checked.
  ASSERT_EQ(iplug::ParseChannelLayouts("2-2 1-2.1.2", configs, a, b, c, d), 2);

  ComponentSetupInfo setup;
  InitComponentSetupDefaults(setup);
  setup.mHasGlobalMidiNode = true; // not the fill's business
  setup.mLatencySamples = 99;      // the fill's: back to 0
  // Configuration 0 is the 2-in, 2-out layout, and the two IDs given here become the native and
  // AudioSuite type IDs.
  FillComponentSetup(configs[0], 0x49454632, 0x49454132, setup);

  EXPECT_EQ(setup.mMainInputStemFormat, 0x00010002);
  EXPECT_EQ(setup.mMainOutputStemFormat, 0x00010002);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_EQ(setup.mMakerTypeID, 0x4B656C76u);
  EXPECT_EQ(setup.mProductTypeID, 0x564E4F31u);
  EXPECT_EQ(setup.mNativeTypeID, 0x49454632u);
  EXPECT_EQ(setup.mOfflineTypeID, 0x49454132u);
  EXPECT_TRUE(setup.mBypassable);
  EXPECT_FALSE(setup.mHasInputMidiNode);
  // The fill names the input and output MIDI nodes and sets their masks to 1, but leaves both
  // nodes off.
  EXPECT_STREQ(setup.mInputMidiNodeName, "VUNO Midi");
  EXPECT_EQ(setup.mInputMidiChannelMask, 1u);
  EXPECT_FALSE(setup.mHasOutputMidiNode);
  EXPECT_STREQ(setup.mOutputMidiNodeName, "VUNO Midi");
  EXPECT_EQ(setup.mOutputMidiChannelMask, 1u);
  EXPECT_TRUE(setup.mHasTransportNode);
  EXPECT_EQ(setup.mLatencySamples, 0);
  EXPECT_TRUE(setup.mHasGlobalMidiNode);
  EXPECT_STREQ(setup.mGlobalMidiNodeName, "GlobalMIDI");
  EXPECT_TRUE(setup.mMultiMonoAllowed);
  EXPECT_EQ(setup.mHybridInputStemFormat, kStemNone);

  // Output buses after the first count as auxiliary stems; their entries stay as they were.
  InitComponentSetupDefaults(setup);
  // Configuration 1 has a mono input and outputs of 2, 1 and 2 channels. The stereo first output
  // is the main output, and the other two count as aux stems.
  FillComponentSetup(configs[1], 0x49454631, 0x49454131, setup);
  EXPECT_EQ(setup.mMainInputStemFormat, 0x00000001);
  EXPECT_EQ(setup.mMainOutputStemFormat, 0x00010002);
  EXPECT_EQ(setup.mNumAuxOutputStems, 2);
  // The fill sets only the stem count, so the entries keep their defaults: a null name and format
  // 0x00000001.
  EXPECT_EQ(setup.mAuxStemNames[0], nullptr);
  EXPECT_EQ(setup.mAuxStemFormats[1], 0x00000001);
}

} // namespace
