// The SDK's description wrappers, checked result, exceptions and host services, against a
// recording host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AAX_Assert.h"
#include "AAX_CHostServices.h"
#include "AAX_CheckedResult.h"
#include "AAX_Exception.h"
#include "AAX_VCollection.h"
#include "DescriptionHost.h"

using vunohost::DescriptionHost;
using vunohost::HostCall;

namespace
{

// An empty procedure with the render-procedure signature. Its address lets the recorded calls be
// matched against what was passed in, both as a process procedure and, cast, as a generic
// procedure pointer.
void RenderRecords(int* const[], const void*) {}

TEST(AAXWrappers, ForwardEveryCallToTheHostObjectBehindThem)
{
  DescriptionHost host;
  {
    // The inner scope ends the wrapper's life before the check after it, so that check sees the
    // collection reference the wrapper gave back in its destructor.
    AAX_VCollection collection(&host);
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    ASSERT_NE(effect, nullptr);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    ASSERT_NE(component, nullptr);
    // Each FourCC is packed into one 32-bit value, and the recording below shows these two values
    // in hex after the count 2.
    const AAX_CTypeID meters[2] = {AAX_FourCC('M', 't', 'r', '1'), AAX_FourCC('M', 't', 'r', '2')};

    EXPECT_EQ(component->AddAudioIn(0), AAX_SUCCESS);
    component->AddAudioOut(1);
    component->AddAudioBufferLength(2);
    component->AddClock(3);
    component->AddSideChainIn(26);
    component->AddMIDINode(4, AAX_eMIDINodeType_LocalInput, "In", 0x3);
    // Called with two arguments, the third is left at its default and is recorded as 0.
    component->AddPrivateData(23, 8);
    component->AddMeters(24, meters, 2);
    component->AddAuxOutputStem(0, AAX_eStemFormat_Stereo, "Aux");
    component->AddDataInPort(25, 8, AAX_eDataInPortType_Buffered);
    AAX_IPropertyMap* map = component->NewPropertyMap();
    ASSERT_NE(map, nullptr);
    map->AddProperty(AAX_eProperty_CanBypass, 1);
    // The init procedure, background procedure and selector pointer are passed as null and
    // recorded as null. The property map is recorded by the host's name for it.
    component->AddProcessProc_Native(RenderRecords, map, nullptr, nullptr, nullptr);
    effect->AddComponent(component);
    effect->AddName("Name");
    effect->AddCategory(AAX_ePlugInCategory_Dynamics);
    // The cast makes the render function a generic procedure pointer; the recording shows it as
    // "proc" with ID 1.
    effect->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&RenderRecords), 1);
    collection.AddEffect("com.example.aax.X", effect);
    collection.SetManufacturerName("Maker");
    collection.AddPackageName("Package");
    collection.SetPackageVersion(0x00010203);
    // While the wrapper lives, the host holds exactly one reference to the collection it made for
    // it.
    EXPECT_EQ(host.CollectionReferences(), 1);
  }
  EXPECT_EQ(host.CollectionReferences(), 0); // the wrapper gave its reference back

  // One line per forwarded call, in the order made above, with each object named as the host
  // records it (collection0, descriptor0, component0, map0). Any call added, removed or reordered
  // above must be mirrored here.
  EXPECT_EQ(host.Calls().Lines(),
            (std::vector<std::string>{
                "host.NewCollection(collection0)",
                "collection0.NewDescriptor(descriptor0)",
                "descriptor0.NewComponentDescriptor(component0)",
                "component0.AddAudioIn(0)",
                "component0.AddAudioOut(1)",
                "component0.AddAudioBufferLength(2)",
                "component0.AddClock(3)",
                "component0.AddSideChainIn(26)",
                "component0.AddMIDINode(4, 0, \"In\", 0x00000003)",
                "component0.AddPrivateData(23, 8, 0)",
                "component0.AddMeters(24, 2, 0x4D747231, 0x4D747232)",
                "component0.AddAuxOutputStem(0, 0x00010002, \"Aux\")",
                "component0.AddDataInPort(25, 8, 1)",
                "component0.NewPropertyMap(map0)",
                "map0.AddProperty(60, 0x00000001)",
                "component0.AddProcessProc_Native(proc, map0, null, null, null)",
                "descriptor0.AddComponent(component0)",
                "descriptor0.AddName(\"Name\")",
                "descriptor0.AddCategory(2)",
                "descriptor0.AddProcPtr(proc, 1)",
                "collection0.AddEffect(\"com.example.aax.X\", descriptor0)",
                "collection0.SetManufacturerName(\"Maker\")",
                "collection0.AddPackageName(\"Package\")",
                "collection0.SetPackageVersion(0x00010203)",
            }));
  // at(0) throws if no such call was recorded, failing the test instead of reading past the end.
  // The pointer is compared directly because the recorded line only shows "proc".
  const HostCall process = host.Calls().Of("AddProcessProc_Native").at(0);
  EXPECT_EQ(process.mProcessProc, reinterpret_cast<AAX_CProcessProc>(&RenderRecords));
}

TEST(AAXWrappers, HostAnswersPassThrough)
{
  DescriptionHost host;
  AAX_VCollection collection(&host);
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  // The host is told to answer these calls with the given errors. The second AddName returning
  // AAX_SUCCESS shows that the first AddName failure applies only to that one call.
  host.Calls().Fail("AddName", 0, AAX_ERROR_INVALID_ARGUMENT);
  host.Calls().Fail("SetPackageVersion", 0, AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->AddName("x"), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(effect->AddName("x"), AAX_SUCCESS);
  EXPECT_EQ(collection.SetPackageVersion(1), AAX_ERROR_NULL_OBJECT);
}

// Without a host object behind them the wrappers answer AAX_ERROR_NULL_OBJECT themselves.
TEST(AAXWrappers, MissingHostObjectsGiveNullObject)
{
  AAX_VCollection collection(nullptr);
  EXPECT_EQ(collection.NewDescriptor(), nullptr);
  EXPECT_EQ(collection.AddEffect("id", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.SetManufacturerName("m"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.AddPackageName("p"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.SetPackageVersion(1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.GetPluginDefinition(), nullptr);

  // Effect, component and map wrappers built directly on null answer the same way, with null from
  // New calls and AAX_ERROR_NULL_OBJECT from the rest.
  AAX_VEffectDescriptor effect(nullptr);
  EXPECT_EQ(effect.NewComponentDescriptor(), nullptr);
  EXPECT_EQ(effect.AddName("n"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect.AddCategory(2), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect.AddProcPtr(nullptr, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect.AddComponent(nullptr), AAX_ERROR_NULL_OBJECT);

  AAX_VComponentDescriptor component(nullptr);
  EXPECT_EQ(component.AddAudioIn(0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddAudioOut(1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddAudioBufferLength(2), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddClock(3), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddSideChainIn(26), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddMIDINode(4, AAX_eMIDINodeType_Global, "g", 1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddPrivateData(23, 8, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddMeters(24, nullptr, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddAuxOutputStem(0, 1, "a"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.AddDataInPort(25, 8, AAX_eDataInPortType_Buffered), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component.NewPropertyMap(), nullptr);
  EXPECT_EQ(component.AddProcessProc_Native(RenderRecords, nullptr, nullptr, nullptr, nullptr),
            AAX_ERROR_NULL_OBJECT);

  AAX_VPropertyMap map(nullptr);
  EXPECT_EQ(map.AddProperty(AAX_eProperty_CanBypass, 1), AAX_ERROR_NULL_OBJECT);
}

// Objects that another wrapper made (or none) are not passed to the host.
TEST(AAXWrappers, ForeignObjectsAreRefused)
{
  DescriptionHost host;
  AAX_VCollection collection(&host);
  AAX_VCollection other(&host);
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  AAX_IEffectDescriptor* otherEffect = other.NewDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  AAX_IComponentDescriptor* otherComponent = otherEffect->NewComponentDescriptor();
  AAX_IPropertyMap* otherMap = otherComponent->NewPropertyMap();
  // All recorded calls are counted before the refused ones, so the later comparison proves none of
  // them reached the host in any form.
  const size_t callsBefore = host.Calls().All().size();

  // otherEffect was made by the second collection, so this collection refuses it even though both
  // share one host.
  EXPECT_EQ(collection.AddEffect("id", otherEffect), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.AddEffect("id", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->AddComponent(otherComponent), AAX_ERROR_NULL_OBJECT);
  // otherMap belongs to a component of the other collection. The whole process-procedure
  // registration is refused, the procedure included.
  EXPECT_EQ(component->AddProcessProc_Native(RenderRecords, otherMap, nullptr, nullptr, nullptr),
            AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(host.Calls().All().size(), callsBefore);
}

// The property set, the stem format value, whether the host's maps take every format, and the
// result the wrapper must give.
struct StemCase
{
  AAX_EProperty mProperty;
  int32_t mFormat;
  bool mHostOffersAll;
  AAX_Result mExpected;
};

class AAXPropertyMapStems : public testing::TestWithParam<StemCase>
{
};

// A host map without the V2 interface cannot take main stem formats beyond layout index 12;
// the wrapper refuses them without asking the host.
TEST_P(AAXPropertyMapStems, MainStemFormatsBeyondIndex12NeedTheWiderMap)
{
  const StemCase& c = GetParam();
  DescriptionHost host;
  // With false, the host's maps lack the V2 interface, and the wrapper has to decide on the wider
  // formats itself.
  host.MapsOfferAllStemFormats(c.mHostOffersAll);
  AAX_VCollection collection(&host);
  AAX_IPropertyMap* map = collection.NewDescriptor()->NewComponentDescriptor()->NewPropertyMap();

  EXPECT_EQ(map->AddProperty(c.mProperty, c.mFormat), c.mExpected);
  // The host sees AddProperty only when the result is success, so every refusal in these cases
  // comes from the wrapper.
  EXPECT_EQ(host.Calls().Of("AddProperty").size(), c.mExpected == AAX_SUCCESS ? 1u : 0u);
}

// The upper 16 bits hold the layout index: 0x000C0008 is index 12 and passes, while 0x000D000A is
// index 13 and is refused. When the host offers every format, index 14 and index 19 both pass.
INSTANTIATE_TEST_SUITE_P(
    Formats, AAXPropertyMapStems,
    testing::Values(
        StemCase{AAX_eProperty_InputStemFormat, 0x00000001, false, AAX_SUCCESS},
        StemCase{AAX_eProperty_OutputStemFormat, 0x00010002, false, AAX_SUCCESS},
        StemCase{AAX_eProperty_InputStemFormat, 0x000C0008, false, AAX_SUCCESS},
        StemCase{AAX_eProperty_InputStemFormat, 0x000D000A, false, AAX_ERROR_PROPERTY_UNDEFINED},
        StemCase{AAX_eProperty_OutputStemFormat, 0x000E0004, false, AAX_ERROR_PROPERTY_UNDEFINED},
        StemCase{AAX_eProperty_OutputStemFormat, 0x00130010, false, AAX_ERROR_PROPERTY_UNDEFINED},
        StemCase{AAX_eProperty_InputStemFormat, AAX_eStemFormat_None, false, AAX_SUCCESS},
        StemCase{AAX_eProperty_InputStemFormat, 0x000E0004, true, AAX_SUCCESS},
        StemCase{AAX_eProperty_OutputStemFormat, 0x00130010, true, AAX_SUCCESS},
        // Only the main stems are checked.
        StemCase{AAX_eProperty_HybridInputStemFormat, 0x000E0004, false, AAX_SUCCESS},
        StemCase{AAX_eProperty_LatencyContribution, 0x00130010, false, AAX_SUCCESS}));

class AAXHostServicesTest : public testing::Test
{
protected:
  // The host services are global, so they are cleared after each test. Otherwise a host set here
  // would outlive mHost into the next test, and clearing also gives back the reference Set took.
  void TearDown() override { AAX_CHostServices::Set(nullptr); }
  DescriptionHost mHost;
};

TEST_F(AAXHostServicesTest, CheckedResultAcceptsOnlyItsResults)
{
  AAX_CHostServices::Set(&mHost);
  // A fresh checked result holds AAX_SUCCESS, and assigning success never throws.
  AAX_CheckedResult result;
  EXPECT_EQ(result.Result(), AAX_SUCCESS);
  EXPECT_NO_THROW(result = AAX_SUCCESS);

  result.AddAcceptedResult(AAX_ERROR_INVALID_CHUNK_ID);
  // Once a result is added as accepted, it can be assigned without a throw and without a trace to
  // the host.
  EXPECT_NO_THROW(result = AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(AAX_Result(result), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_TRUE(mHost.Calls().Of("Trace").empty());

  result = AAX_SUCCESS;
  // After the reset only success is accepted again, so the same error code now throws.
  result.ResetAcceptedResults();
  try
  {
    result = AAX_ERROR_INVALID_CHUNK_ID;
    FAIL() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_STREQ(error.what(), "AAX_ERROR_INVALID_CHUNK_ID (-20007)");
  }
  EXPECT_EQ(result.Result(), AAX_SUCCESS); // the refused result is not kept
  // Before the throw, exactly one trace reaches the host, with the exception text after the prefix
  // "AAX_CheckedResult - throwing ".
  const std::vector<HostCall> traces = mHost.Calls().Of("Trace");
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].mTexts[0],
            "AAX_CheckedResult - throwing AAX_ERROR_INVALID_CHUNK_ID (-20007)");

  EXPECT_THROW(result = 7, AAX::Exception::ResultError); // positive results are failures too
  // An unknown code is shown as "<unknown>" followed by its number in parentheses.
  EXPECT_STREQ(AAX::Exception::ResultError(7).what(), "<unknown> (7)");
}

TEST_F(AAXHostServicesTest, AssertionsReachTheHostOnlyWhileServicesAreSet)
{
  AAX::ForwardAssertToHost("a.cpp", 12, "x == y", 1); // nothing set: goes nowhere
  AAX_CHostServices::Set(&mHost);
  // Setting the services takes one reference on the host object.
  EXPECT_EQ(mHost.References(), 1);
  AAX_ASSERT(1 + 1 == 3);
  AAX_ASSERT(2 + 2 == 4); // holds: not reported
  // This must stay exactly two lines below the failing AAX_ASSERT, because the host must receive
  // that line number with this file's name.
  const int line = __LINE__ - 2;
  AAX_CHostServices::Set(nullptr);
  EXPECT_EQ(mHost.References(), 0); // the services reference was given back
  AAX::ForwardAssertToHost("b.cpp", 1, "z", 1);

  const std::vector<HostCall> asserts = mHost.Calls().Of("HandleAssertFailure");
  ASSERT_EQ(asserts.size(), 1u);
  EXPECT_EQ(asserts[0].mTexts[0], __FILE__);
  // The numbers recorded are the assertion's line followed by the last argument, 1.
  EXPECT_EQ(asserts[0].mNumbers, (std::vector<int64_t>{line, 1}));
  EXPECT_EQ(asserts[0].mTexts[1], "1 + 1 == 3");
}

TEST_F(AAXHostServicesTest, SettingAgainReplacesTheHostAndLongTracesAreCut)
{
  DescriptionHost second;
  AAX_CHostServices::Set(&mHost);
  AAX_CHostServices::Set(&second);
  // Setting a second host gives back the first host's reference, so only one host is held at a
  // time.
  EXPECT_EQ(mHost.References(), 0);
  EXPECT_EQ(second.References(), 1);

  const std::string longText(5000, 'x');
  AAX_CHostServices::Trace(AAX_eTracePriorityHost_Normal, "%s", longText.c_str());
  AAX_CHostServices::Trace(AAX_eTracePriorityHost_Low, "%d-%s", 5, "five");
  AAX_CHostServices::Set(nullptr);

  // The replaced host saw no call of any kind after the second host was set.
  EXPECT_TRUE(mHost.Calls().All().empty());
  const std::vector<HostCall> traces = second.Calls().Of("Trace");
  ASSERT_EQ(traces.size(), 2u);
  // The 5000-character text arrives cut to kMaxTraceLength - 1 characters.
  EXPECT_EQ(traces[0].mTexts[0], std::string(AAX_CHostServices::kMaxTraceLength - 1, 'x'));
  EXPECT_EQ(traces[1].mTexts[0], "5-five");
  // The trace's first number is the priority passed to Trace; the format arguments appear only in
  // the text.
  EXPECT_EQ(traces[1].mNumbers[0], AAX_eTracePriorityHost_Low);
}

TEST(AAXExceptions, CarryTheirText)
{
  const AAX::Exception::Any any("something");
  EXPECT_STREQ(any.what(), "something");
  const AAX::Exception::ResultError error(AAX_ERROR_NULL_OBJECT);
  const AAX::Exception::Any& base = error;
  // ResultError is an Any, and what() through the base gives the result's name with its code in
  // parentheses.
  EXPECT_STREQ(base.what(), "AAX_ERROR_NULL_OBJECT (-20004)");
  EXPECT_EQ(error.Result(), AAX_ERROR_NULL_OBJECT);
}

} // namespace
