// One setup record as one AAX component, seen through a recording host: the slots in the
// order the host gets them, the properties, the render procedure, the limits and the failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "AAX_CIPlugParameters.h"
#include "AAX_Exception.h"
#include "AAX_VCollection.h"
#include "ComponentSetupInfo.h"
#include "DescriptionHost.h"

using vunohost::DescriptionHost;
using vunohost::HostCall;

namespace
{

// Registers one ComponentSetupInfo through RegisterComponentFromSetup against a DescriptionHost
// that logs every call as text and can be told to refuse a chosen call. BlankSetup builds a record
// with every optional part off, and each test or parameter case switches some parts on before
// checking the calls logged on component0 and the properties logged on map0. The fixture installs
// the host as the global AAX_CHostServices in SetUp, clears it in TearDown, and makes descriptor0
// from a collection bound to that same host. Assertions are read back from the host's
// HandleAssertFailure calls, and refused calls are checked through the ResultError they throw.
constexpr uint32_t kNone = 0x6E6F6E65; // 'none'

// A record with every node off, every count 0 and no hybrid stems, written out here rather
// than taken from the description's defaults.
ComponentSetupInfo BlankSetup()
{
  // Brace-initialization sets the fields this function never assigns: the MIDI node flags, the
  // counts, the meter pointer and the latency. The blank test depends on them being off or zero,
  // for example no MIDI nodes and a latency property of 56=0x00000000.
  ComponentSetupInfo s{};
  s.mGlobalMidiNodeName = "Global";
  s.mGlobalMidiMask = 0xF0;
  s.mInputMidiNodeName = "In";
  s.mInputMidiChannelMask = 0x0F;
  s.mOutputMidiNodeName = "Out";
  s.mOutputMidiChannelMask = 0x3;
  s.mTransportNodeName = "Transport";
  // Every aux entry is filled even though the stem count stays 0, so no stem may be registered
  // from these entries.
  for (int i = 0; i < kMaxAuxOutputStems; ++i)
  {
    s.mAuxStemNames[i] = "";
    s.mAuxStemFormats[i] = 0x00000001;
  }
  // Both hybrid formats get the same value that the hybrid cases call kStemNone. With the two
  // sides equal there is no assertion and no hybrid property.
  s.mHybridInputStemFormat = int32_t(0xFF9C0000);
  s.mHybridOutputStemFormat = int32_t(0xFF9C0000);
  s.mMainInputStemFormat = 0x00000001;
  s.mMainOutputStemFormat = 0x00000001;
  // This flag gives property 60=0x00000001 in the blank expectations. The everything test sets it
  // false and expects 60=0x00000000.
  s.mBypassable = true;
  // These four IDs come back unchanged as properties 11, 12, 13 and 14, in that order.
  s.mMakerTypeID = 0x4B656C76;   // 'Kelv'
  s.mProductTypeID = 0x564E4F31; // 'VNO1'
  s.mNativeTypeID = 0x49454631;  // 'IEF1'
  s.mOfflineTypeID = 0x49454131; // 'IEA1'
  // Allowing multi-mono keeps property 304 out of the map. Only the refusal adds 304=0x00000000.
  s.mMultiMonoAllowed = true;
  return s;
}

// Builds the logged text of a reserved slot: 4-byte private data at that field index with option
// 0. For example, Placeholder(6) gives "AddPrivateData(6, 4, 0)".
std::string Placeholder(int field)
{
  return "AddPrivateData(" + std::to_string(field) + ", 4, 0)";
}

class ComponentRegistrationTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The host must be installed before NewDescriptor, so that the descriptor and any assertion
    // raised through host services are logged on mHost.
    AAX_CHostServices::Set(&mHost);
    mDescriptor = mCollection.NewDescriptor();
    ASSERT_NE(mDescriptor, nullptr);
  }
  void TearDown() override { AAX_CHostServices::Set(nullptr); }

  // The calls on one object, without the object's name: "AddAudioIn(0)".
  std::vector<std::string> CallsOn(const std::string& object) const
  {
    std::vector<std::string> calls;
    // The substr removes "object." from each line. For "component0" that is 10 characters plus the
    // dot, so the line is cut at 11.
    for (const HostCall& call : mHost.Calls().On(object))
      calls.push_back(call.ToString().substr(object.size() + 1));
    return calls;
  }

  std::vector<std::string> Properties() const { return mHost.Calls().Properties("map0"); }

  std::vector<std::string> AssertionTexts() const
  {
    // Each assertion raised during registration must pass flags 1. The notes are returned so a
    // test can compare the assertion texts.
    for (const HostCall& call : mHost.Calls().Of("HandleAssertFailure"))
      EXPECT_EQ(call.mNumbers.at(1), 1); // flags
    return mHost.Calls().AssertionNotes();
  }

  DescriptionHost mHost;
  // mHost is declared above mCollection, so members are built in that order and the collection
  // always receives a host that already exists.
  AAX_VCollection mCollection{&mHost};
  AAX_IEffectDescriptor* mDescriptor = nullptr;
};

TEST_F(ComponentRegistrationTest, BlankRecordRegistersPlaceholdersRealFieldsAndTheBaseProperties)
{
  ComponentSetupInfo setup = BlankSetup();
  // With nothing wanted, registration still succeeds and still declares every fixed slot.
  EXPECT_EQ(RegisterComponentFromSetup(mDescriptor, setup), AAX_SUCCESS);

  // The descriptor only creates the component and adds it once everything is declared. Properties
  // and the procedure go to the component and its map.
  EXPECT_EQ(CallsOn("descriptor0"), (std::vector<std::string>{"NewComponentDescriptor(component0)",
                                                              "AddComponent(component0)"}));

  // The MIDI slots are reserved in the order 6, 4, 5, 7 and then 8 to 22. With every node off, all
  // nineteen become 4-byte placeholders.
  std::vector<std::string> expected{Placeholder(6), Placeholder(4), Placeholder(5), Placeholder(7)};
  for (int field = 8; field <= 22; ++field)
    expected.push_back(Placeholder(field));
  // After the four audio and clock slots comes slot 24, a placeholder when there are no meters.
  // Slot 23 is 8-byte private data and slot 25 is a data port. Slot 26 is not declared at all
  // without a side chain.
  expected.insert(expected.end(),
                  {"AddAudioIn(0)", "AddAudioOut(1)", "AddAudioBufferLength(2)", "AddClock(3)",
                   Placeholder(24), "AddPrivateData(23, 8, 0)", "AddDataInPort(25, 8, 1)",
                   "NewPropertyMap(map0)", "AddProcessProc_Native(proc, map0, null, null, null)"});
  EXPECT_EQ(CallsOn("component0"), expected);

  // Only 4-byte private data is counted: 4 MIDI slots + 15 additional-node slots + slot 24 = 20.
  // Slot 23, with its 8 bytes, is left out.
  int placeholders = 0;
  for (const HostCall& call : mHost.Calls().Of("AddPrivateData"))
    placeholders += call.mNumbers.at(1) == 4 ? 1 : 0;
  EXPECT_EQ(placeholders, 20);

  // The order is latency 56, then the main input and output formats 51 and 52, the bypass flag 60,
  // then 300 and the type IDs 11 to 14.
  EXPECT_EQ(Properties(),
            (std::vector<std::string>{"56=0x00000000", "51=0x00000001", "52=0x00000001",
                                      "60=0x00000001", "300=0x00000001", "11=0x4B656C76",
                                      "12=0x564E4F31", "13=0x49454631", "14=0x49454131"}));

  // The native procedure registered is RenderAudioProc, with every extra procedure pointer null. A
  // blank record raises no assertion and throws nothing, so no trace is logged.
  const HostCall process = mHost.Calls().Of("AddProcessProc_Native").at(0);
  EXPECT_EQ(process.mProcessProc, &iplug::AAX_CIPlugParameters::RenderAudioProc);
  EXPECT_TRUE(process.mNullExtraProcs);
  EXPECT_TRUE(AssertionTexts().empty());
  EXPECT_TRUE(mHost.Calls().Of("Trace").empty());
}

// One tail case: the AudioSuite type ID, the multi-mono flag, and the properties expected after
// 13.
struct TailCase
{
  uint32_t mOfflineTypeID;
  bool mMultiMonoAllowed;
  std::vector<std::string> mTail; // the properties after 13
};

class ComponentRegistrationTail : public ComponentRegistrationTest,
                                  public testing::WithParamInterface<TailCase>
{
};

// The AudioSuite type is left out when it is `none`; multi-mono only ever adds a refusal.
TEST_P(ComponentRegistrationTail, AudioSuiteTypeAndMultiMonoEndTheProperties)
{
  ComponentSetupInfo setup = BlankSetup();
  setup.mOfflineTypeID = GetParam().mOfflineTypeID;
  setup.mMultiMonoAllowed = GetParam().mMultiMonoAllowed;
  RegisterComponentFromSetup(mDescriptor, setup);

  std::vector<std::string> properties = Properties();
  // The blank record always yields 56, 51, 52, 60, 300, 11, 12 and 13 first, so index 7 must be
  // property 13 and the tail starts at index 8.
  ASSERT_GE(properties.size(), 8u);
  EXPECT_EQ(properties[7], "13=0x49454631");
  EXPECT_EQ(std::vector<std::string>(properties.begin() + 8, properties.end()), GetParam().mTail);
}

// A type ID of kNone drops property 14, and refusing multi-mono appends 304=0x00000000. When both
// happen, 304 takes the place of 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentRegistrationTail,
    testing::Values(TailCase{0x49454131, true, {"14=0x49454131"}}, TailCase{kNone, true, {}},
                    TailCase{0x49454131, false, {"14=0x49454131", "304=0x00000000"}},
                    TailCase{kNone, false, {"304=0x00000000"}}));

// Turns on every node, meter, side chain, aux stem and hybrid stem, to check where each
// declaration and property falls.
TEST_F(ComponentRegistrationTest, EverythingWantedRegistersInSlotAndTableOrder)
{
  const uint32_t meters[2] = {0x4D455431, 0x4D455432};
  const char* stemNames[2] = {"AuxA", "AuxB"};
  ComponentSetupInfo setup = BlankSetup();
  setup.mHasGlobalMidiNode = true;
  setup.mHasInputMidiNode = true;
  setup.mHasOutputMidiNode = true;
  setup.mHasTransportNode = true;
  setup.mTransportNodeName = "Clock"; // never used: the transport node has a fixed name
  setup.mNumAdditionalInputMIDINodes = 2;
  setup.mMeterCount = 2;
  // The record only points at the meter IDs, so this local array must outlive the registration
  // call below.
  setup.mMeterIDs = meters;
  setup.mWantsSideChain = true;
  setup.mNumAuxOutputStems = 2;
  setup.mAuxStemNames[0] = stemNames[0];
  setup.mAuxStemNames[1] = stemNames[1];
  setup.mAuxStemFormats[0] = 0x00010002;
  setup.mAuxStemFormats[1] = 0x00000001;
  setup.mHostDrawsGUI = true;
  setup.mHybridInputStemFormat = 0x00010002;
  setup.mHybridOutputStemFormat = 0x00000001;
  setup.mMainInputStemFormat = 0x00010002;
  setup.mMainOutputStemFormat = 0x00010002;
  setup.mBypassable = false;
  setup.mMultiMonoAllowed = false;
  // Latency 64 comes back as property 56=0x00000040.
  setup.mLatencySamples = 64;

  EXPECT_EQ(RegisterComponentFromSetup(mDescriptor, setup), AAX_SUCCESS);

  // The nodes keep the slot order 6, 4, 5, 7, and the second argument carries 2, 0, 1, 3. The
  // transport node logs mask 0x0000FFFF, which is not one of the record's masks. The two
  // additional nodes in slots 8 and 9 reuse the input node's name and mask.
  std::vector<std::string> expected{
      "AddMIDINode(6, 2, \"Global\", 0x000000F0)", "AddMIDINode(4, 0, \"In\", 0x0000000F)",
      "AddMIDINode(5, 1, \"Out\", 0x00000003)",    "AddMIDINode(7, 3, \"Transport\", 0x0000FFFF)",
      "AddMIDINode(8, 0, \"In\", 0x0000000F)",     "AddMIDINode(9, 0, \"In\", 0x0000000F)"};
  // With two additional nodes, slots 10 to 22 stay placeholders.
  for (int field = 10; field <= 22; ++field)
    expected.push_back(Placeholder(field));
  // Meters replace the slot-24 placeholder and list both IDs. The side chain uses slot 26. Each
  // aux stem logs 0, its own format and its name, in record order.
  expected.insert(expected.end(),
                  {"AddAudioIn(0)", "AddAudioOut(1)", "AddAudioBufferLength(2)", "AddClock(3)",
                   "AddMeters(24, 2, 0x4D455431, 0x4D455432)", "AddSideChainIn(26)",
                   "AddAuxOutputStem(0, 0x00010002, \"AuxA\")",
                   "AddAuxOutputStem(0, 0x00000001, \"AuxB\")", "AddPrivateData(23, 8, 0)",
                   "AddDataInPort(25, 8, 1)", "NewPropertyMap(map0)",
                   "AddProcessProc_Native(proc, map0, null, null, null)"});
  EXPECT_EQ(CallsOn("component0"), expected);

  // Hybrid input 0x00010002 appears as 91 and hybrid output 0x00000001 as 90. Bypass off gives
  // 60=0x00000000, and refusing multi-mono adds 304 at the end.
  EXPECT_EQ(Properties(), (std::vector<std::string>{
                              "151=0x00000001", "91=0x00010002", "90=0x00000001", "116=0x00000001",
                              "56=0x00000040", "51=0x00010002", "52=0x00010002", "60=0x00000000",
                              "300=0x00000001", "306=0x00000001", "11=0x4B656C76", "12=0x564E4F31",
                              "13=0x49454631", "14=0x49454131", "304=0x00000000"}));
  EXPECT_TRUE(AssertionTexts().empty());
}

// One additional-node case: the requested count, whether slot 4 is wanted, how many nodes should
// land in slots 8 to 22, and whether the count should be reported.
struct MidiCase
{
  int32_t mCount;
  bool mHasInputNode;
  int mExpectedNodes; // MIDI nodes in slots 8 to 22
  bool mExpectAssertion;
};

class ComponentRegistrationMidi : public ComponentRegistrationTest,
                                  public testing::WithParamInterface<MidiCase>
{
};

// All fifteen slots 8 to 22 are always declared, nodes first; nothing beyond slot 22.
TEST_P(ComponentRegistrationMidi, AdditionalNodesFillSlots8To22)
{
  const MidiCase& c = GetParam();
  ComponentSetupInfo setup = BlankSetup();
  setup.mNumAdditionalInputMIDINodes = c.mCount;
  setup.mHasInputMidiNode = c.mHasInputNode;
  setup.mInputMidiNodeName = nullptr; // a null name counts as empty
  EXPECT_EQ(RegisterComponentFromSetup(mDescriptor, setup), AAX_SUCCESS);

  std::vector<std::string> slots;
  int midiNodes = 0;
  for (const HostCall& call : mHost.Calls().On("component0"))
  {
    // Only these two methods can fill a MIDI slot, so every other declaration is skipped.
    if (call.mMethod != "AddMIDINode" && call.mMethod != "AddPrivateData") continue;
    midiNodes += call.mMethod == "AddMIDINode" ? 1 : 0;
    const int64_t field = call.mNumbers.at(0);
    // The cut at 11 removes "component0." (10 characters plus the dot).
    if (field >= 8 && field <= 22) slots.push_back(call.ToString().substr(11));
  }
  // No surplus node anywhere: the additional ones plus slot 4 when it is wanted.
  EXPECT_EQ(midiNodes, c.mExpectedNodes + (c.mHasInputNode ? 1 : 0));
  // The first mExpectedNodes slots carry nodes and the rest stay placeholders. With a count of 3,
  // slots 8 to 10 are nodes and slots 11 to 22 are placeholders.
  std::vector<std::string> expected;
  for (int field = 8; field <= 22; ++field)
    expected.push_back(field - 8 < c.mExpectedNodes
                           ? "AddMIDINode(" + std::to_string(field) + ", 0, \"\", 0x0000000F)"
                           : Placeholder(field));
  EXPECT_EQ(slots, expected);

  // Slot 4 follows its own flag, whatever the additional nodes do.
  const std::string slot4 = CallsOn("component0").at(1);
  // Slot 4 is the second call because slot 6 is always declared first. Its null name is logged as
  // null, while the additional nodes log an empty string.
  EXPECT_EQ(slot4, c.mHasInputNode ? "AddMIDINode(4, 0, null, 0x0000000F)" : Placeholder(4));

  // Only counts above 15 raise this assertion. The registration still returns AAX_SUCCESS.
  EXPECT_EQ(AssertionTexts(),
            c.mExpectAssertion ? std::vector<std::string>{"setupInfo.mNumAdditionalInputMIDINodes "
                                                          "<= kMaxAdditionalMIDINodes"}
                               : std::vector<std::string>{});
}

// A negative count acts as 0 without an assertion. 15 is the largest count accepted as is. 16 and
// 20 are cut to 15 and reported.
INSTANTIATE_TEST_SUITE_P(Counts, ComponentRegistrationMidi,
                         testing::Values(MidiCase{3, false, 3, false}, MidiCase{3, true, 3, false},
                                         MidiCase{0, false, 0, false},
                                         MidiCase{-4, false, 0, false},
                                         MidiCase{15, false, 15, false},
                                         MidiCase{16, false, 15, true},
                                         MidiCase{20, true, 15, true}));

// One aux case: the requested stem count, how many stems should be registered, and whether the
// count should be reported.
struct AuxCase
{
  int32_t mCount;
  int mExpectedStems;
  bool mExpectAssertion;
};

class ComponentRegistrationAux : public ComponentRegistrationTest,
                                 public testing::WithParamInterface<AuxCase>
{
};

// More than the record's 32 entries is reported and only those 32 are registered.
TEST_P(ComponentRegistrationAux, AuxiliaryStemsStayWithinTheRecord)
{
  const AuxCase& c = GetParam();
  // The names vector owns the strings. The record only stores c_str pointers, which stay valid
  // while the vector is alive and unchanged.
  std::vector<std::string> names;
  for (int i = 0; i < kMaxAuxOutputStems; ++i)
    names.push_back("Stem" + std::to_string(i));
  ComponentSetupInfo setup = BlankSetup();
  setup.mNumAuxOutputStems = c.mCount;
  for (int i = 0; i < kMaxAuxOutputStems; ++i)
  {
    setup.mAuxStemNames[i] = names[size_t(i)].c_str();
    // Each entry gets its own format, so the check below can tell that stem i came from entry i.
    setup.mAuxStemFormats[i] = 0x00010002 + i;
  }
  EXPECT_EQ(RegisterComponentFromSetup(mDescriptor, setup), AAX_SUCCESS);

  const std::vector<HostCall> stems = mHost.Calls().Of("AddAuxOutputStem");
  // ASSERT stops the test here, before the loop below indexes past the stems that were actually
  // logged.
  ASSERT_EQ(int(stems.size()), c.mExpectedStems);
  for (int i = 0; i < c.mExpectedStems; ++i)
  {
    EXPECT_EQ(stems[size_t(i)].mNumbers, (std::vector<int64_t>{0, 0x00010002 + i}));
    EXPECT_EQ(stems[size_t(i)].mTexts.at(0), names[size_t(i)]);
  }
  EXPECT_EQ(AssertionTexts(),
            c.mExpectAssertion
                ? std::vector<std::string>{"setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems"}
                : std::vector<std::string>{});
}

// Negative counts register nothing and raise no assertion. 32 is accepted as is. 33 and 1000
// register 32 stems and are reported.
INSTANTIATE_TEST_SUITE_P(Counts, ComponentRegistrationAux,
                         testing::Values(AuxCase{2, 2, false}, AuxCase{0, 0, false},
                                         AuxCase{-1, 0, false}, AuxCase{32, 32, false},
                                         AuxCase{33, 32, true}, AuxCase{1000, 32, true}));

// One hybrid case: the two formats, whether properties 90 and 91 are expected, and whether the
// mismatch assertion is expected.
struct HybridCase
{
  int32_t mInput, mOutput;
  bool mExpectProperties, mExpectAssertion;
};

class ComponentRegistrationHybrid : public ComponentRegistrationTest,
                                    public testing::WithParamInterface<HybridCase>
{
};

TEST_P(ComponentRegistrationHybrid, HybridStemsNeedBothFormats)
{
  const HybridCase& c = GetParam();
  ComponentSetupInfo setup = BlankSetup();
  setup.mHybridInputStemFormat = c.mInput;
  setup.mHybridOutputStemFormat = c.mOutput;
  EXPECT_EQ(RegisterComponentFromSetup(mDescriptor, setup), AAX_SUCCESS);

  int hybridProperties = 0;
  // Counts properties 90 and 91 on map0. They appear together or not at all.
  for (const HostCall& call : mHost.Calls().On("map0"))
    hybridProperties += (call.mNumbers[0] == 90 || call.mNumbers[0] == 91) ? 1 : 0;
  EXPECT_EQ(hybridProperties, c.mExpectProperties ? 2 : 0);
  EXPECT_EQ(AssertionTexts(), c.mExpectAssertion
                                  ? std::vector<std::string>{"(AAX_eStemFormat_None != "
                                                             "setupInfo.mHybridInputStemFormat) == "
                                                             "(AAX_eStemFormat_None != "
                                                             "setupInfo.mHybridOutputStemFormat)"}
                                  : std::vector<std::string>{});
  // A mismatched pair is only reported, and the component is still added.
  EXPECT_EQ(mHost.Calls().Of("AddComponent").size(), 1u); // registration completes
}

// The same value BlankSetup gives both hybrid formats.
constexpr int32_t kStemNone = int32_t(0xFF9C0000);
INSTANTIATE_TEST_SUITE_P(Formats, ComponentRegistrationHybrid,
                         testing::Values(HybridCase{kStemNone, kStemNone, false, false},
                                         HybridCase{0x00010002, 0x00010002, true, false},
                                         HybridCase{0x00010002, kStemNone, false, true},
                                         HybridCase{kStemNone, 0x00000001, false, true}));

// One refused-call case. mOccurrence counts the method's calls from 0, mInjected is the host's
// answer, mExpected is the code thrown, and mLastCall is the last logged line.
struct FailureCase
{
  const char* mName;
  const char* mMethod;
  int mOccurrence;
  AAX_Result mInjected;
  AAX_Result mExpected;
  const char* mLastCall;
};

class ComponentRegistrationFailure : public ComponentRegistrationTest,
                                     public testing::WithParamInterface<FailureCase>
{
};

// The first refused call ends the registration by ResultError; nothing after it is called.
TEST_P(ComponentRegistrationFailure, FirstRefusedCallThrowsAndStops)
{
  const FailureCase& c = GetParam();
  // The refusal is armed before registering, so it catches the call the first time that occurrence
  // is reached.
  mHost.Calls().Fail(c.mMethod, c.mOccurrence, c.mInjected);
  ComponentSetupInfo setup = BlankSetup();
  // Transport plus one additional node makes AddMIDINode occurrence 0 the transport node in slot 7
  // and occurrence 1 the node in slot 8.
  setup.mHasTransportNode = true;
  setup.mNumAdditionalInputMIDINodes = 1;

  try
  {
    RegisterComponentFromSetup(mDescriptor, setup);
    // Reached only if the registration returned instead of throwing.
    FAIL() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), c.mExpected);
  }
  // The refused call is itself logged and is the last line, so no later declaration was attempted.
  EXPECT_EQ(mHost.Calls().Lines(false).back(), c.mLastCall);
  // Exactly one trace: AAX_CheckedResult's message naming the thrown code and its number.
  EXPECT_EQ(mHost.Calls().Traces(),
            std::vector<std::string>{"AAX_CheckedResult - throwing " +
                                     std::string(AAX_ResultName(c.mExpected)) + " (" +
                                     std::to_string(c.mExpected) + ")"});
}

// Injecting -1 into a factory call (NewComponentDescriptor, NewPropertyMap) must surface as
// AAX_ERROR_NULL_OBJECT. AddProperty occurrence 1 is property 51, because 56 is added first.
INSTANTIATE_TEST_SUITE_P(
    Calls, ComponentRegistrationFailure,
    testing::Values(
        FailureCase{"NoComponent", "NewComponentDescriptor", 0, -1, AAX_ERROR_NULL_OBJECT,
                    "descriptor0.NewComponentDescriptor(component0)"},
        FailureCase{"FirstPlaceholder", "AddPrivateData", 0, AAX_ERROR_INVALID_ARGUMENT,
                    AAX_ERROR_INVALID_ARGUMENT, "component0.AddPrivateData(6, 4, 0)"},
        FailureCase{"Transport", "AddMIDINode", 0, AAX_ERROR_INVALID_ARGUMENT,
                    AAX_ERROR_INVALID_ARGUMENT,
                    "component0.AddMIDINode(7, 3, \"Transport\", 0x0000FFFF)"},
        FailureCase{"AdditionalNode", "AddMIDINode", 1, AAX_ERROR_NULL_OBJECT,
                    AAX_ERROR_NULL_OBJECT, "component0.AddMIDINode(8, 0, \"In\", 0x0000000F)"},
        FailureCase{"AudioIn", "AddAudioIn", 0, AAX_ERROR_INVALID_PARAMETER_ID,
                    AAX_ERROR_INVALID_PARAMETER_ID, "component0.AddAudioIn(0)"},
        FailureCase{"DataInPort", "AddDataInPort", 0, AAX_ERROR_INVALID_ARGUMENT,
                    AAX_ERROR_INVALID_ARGUMENT, "component0.AddDataInPort(25, 8, 1)"},
        FailureCase{"NullPropertyMap", "NewPropertyMap", 0, -1, AAX_ERROR_NULL_OBJECT,
                    "component0.NewPropertyMap(map0)"},
        FailureCase{"InputStem", "AddProperty", 1, AAX_ERROR_PROPERTY_UNDEFINED,
                    AAX_ERROR_PROPERTY_UNDEFINED, "map0.AddProperty(51, 0x00000001)"},
        // A positive answer is a failure as well.
        FailureCase{"Process", "AddProcessProc_Native", 0, 1, 1,
                    "component0.AddProcessProc_Native(proc, map0, null, null, null)"},
        FailureCase{"AddComponent", "AddComponent", 0, AAX_ERROR_INVALID_ARGUMENT,
                    AAX_ERROR_INVALID_ARGUMENT, "descriptor0.AddComponent(component0)"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.mName; });

// A host whose maps take only the older stem formats refuses a four-channel main input.
TEST_F(ComponentRegistrationTest, StemFormatTheHostCannotTakeEndsTheRegistration)
{
  // A separate host whose maps accept fewer stem formats, with its own collection, so its
  // descriptors and maps are numbered apart from the fixture's.
  DescriptionHost host;
  host.MapsOfferAllStemFormats(false);
  AAX_VCollection collection(&host);
  ComponentSetupInfo setup = BlankSetup();
  setup.mMainInputStemFormat = 0x00010002;
  setup.mMainOutputStemFormat = 0x00010002;
  // The first registration, with stereo main formats, is accepted and uses map0 of this host.
  EXPECT_EQ(RegisterComponentFromSetup(collection.NewDescriptor(), setup), AAX_SUCCESS);

  // Only the main input changes, so the second registration (map1) is refused at property 51,
  // right after latency 56.
  setup.mMainInputStemFormat = 0x000E0004;
  try
  {
    RegisterComponentFromSetup(collection.NewDescriptor(), setup);
    FAIL() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), AAX_ERROR_PROPERTY_UNDEFINED);
  }
  // The refused property never reached the host: its last property is the latency.
  EXPECT_EQ(host.Calls().Lines(false).back(), "map1.AddProperty(56, 0x00000000)");
}

} // namespace
