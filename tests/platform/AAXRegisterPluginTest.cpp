// Registration as the host sees it through ACFRegisterPlugin: the result code, the plug-in
// definition handed back, the references given back, and the traces of every failure path.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "AAX_Exception.h"
#include "AAX_Init.h"
#include "DescriptionHost.h"

using vunohost::DescriptionHost;
using vunohost::HostCall;

namespace
{

class AAXRegisterPluginTest : public testing::Test
{
protected:
  void SetUp() override { AAX_CHostServices::Set(&mHost); }
  void TearDown() override { AAX_CHostServices::Set(nullptr); }

  AAX_Result Register()
  {
    mDefinition = reinterpret_cast<IACFUnknown*>(0x1); // must be overwritten
    return AAXRegisterPlugin(&mHost, &mDefinition);
  }

  std::vector<std::string> Traces() const
  {
    for (const HostCall& call : mHost.Calls().Of("Trace"))
      EXPECT_EQ(call.mNumbers.at(0), AAX_eTracePriorityHost_Critical);
    return mHost.Calls().Traces();
  }

  // The last call the module made into the description (services calls left out).
  std::string LastDescriptionCall() const
  {
    const std::vector<std::string> log = mHost.Calls().Lines(false);
    return log.empty() ? "" : log.back();
  }

  DescriptionHost mHost;
  IACFUnknown* mDefinition = nullptr;
};

TEST_F(AAXRegisterPluginTest, SuccessHandsTheDefinitionToTheHostAndGivesTheCollectionBack)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);

  EXPECT_EQ(mDefinition, mHost.Definition());
  EXPECT_EQ(mHost.DefinitionReferences(), 1); // the host's reference
  EXPECT_EQ(mHost.CollectionReferences(), 0); // the module released its collection
  EXPECT_TRUE(Traces().empty());
  EXPECT_TRUE(mHost.Calls().Of("HandleAssertFailure").empty());

  const std::vector<std::string> log = mHost.Calls().Lines(false);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "host.NewCollection(collection0)");
  EXPECT_EQ(log.back(), "collection0.GetPluginDefinition()");
  EXPECT_EQ(mHost.Calls().Of("AddEffect").size(), 1u);
  mDefinition->Release();
}

struct ResultCase
{
  const char* mName;
  const char* mMethod; // the failing host call
  int mOccurrence;
  AAX_Result mInjected;  // the host's answer (non-zero gives null for New... calls)
  AAX_Result mExpected;  // what the host gets from registration
  const char* mLastCall; // the module's last call into the description
};

class AAXRegisterPluginResults : public AAXRegisterPluginTest,
                                 public testing::WithParamInterface<ResultCase>
{
};

// Every failing result reaches the host through AAX_CheckedResult: two traces, no definition.
TEST_P(AAXRegisterPluginResults, FailingResultIsTracedTwiceAndReturned)
{
  const ResultCase& c = GetParam();
  mHost.Calls().Fail(c.mMethod, c.mOccurrence, c.mInjected);

  EXPECT_EQ(Register(), c.mExpected);

  EXPECT_EQ(mDefinition, nullptr);
  EXPECT_EQ(mHost.DefinitionReferences(), 0);
  EXPECT_EQ(mHost.CollectionReferences(), 0);
  EXPECT_EQ(LastDescriptionCall(), c.mLastCall);
  const std::string text =
      std::string(AAX_ResultName(c.mExpected)) + " (" + std::to_string(c.mExpected) + ")";
  EXPECT_EQ(Traces(), (std::vector<std::string>{"AAX_CheckedResult - throwing " + text,
                                                "AAXRegisterPlugin exception caught: " + text}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AAXRegisterPluginResults,
    testing::Values(
        // A host call refused inside the first component's registration ends everything.
        ResultCase{"AudioIn", "AddAudioIn", 0, AAX_ERROR_INVALID_PARAMETER_ID,
                   AAX_ERROR_INVALID_PARAMETER_ID, "component0.AddAudioIn(0)"},
        // The second component fails: the first was added, nothing after the failure.
        ResultCase{"SecondAudioIn", "AddAudioIn", 1, AAX_ERROR_INVALID_ARGUMENT,
                   AAX_ERROR_INVALID_ARGUMENT, "component1.AddAudioIn(0)"},
        ResultCase{"NullPropertyMap", "NewPropertyMap", 0, -1, AAX_ERROR_NULL_OBJECT,
                   "component0.NewPropertyMap(map0)"},
        // A failing category makes the description's own result non-zero.
        ResultCase{"Category", "AddCategory", 0, AAX_ERROR_INVALID_ARGUMENT,
                   AAX_ERROR_INVALID_ARGUMENT, "collection0.SetPackageVersion(0x00020000)"},
        ResultCase{"NoDescriptor", "NewDescriptor", 0, -1, AAX_ERROR_NULL_OBJECT,
                   "collection0.NewDescriptor(descriptor0)"},
        ResultCase{"NoDefinition", "GetPluginDefinition", 0, -1, AAX_ERROR_NULL_OBJECT,
                   "collection0.GetPluginDefinition()"},
        ResultCase{"NoCollection", "NewCollection", 0, -1, AAX_ERROR_NULL_OBJECT,
                   "host.NewCollection(collection0)"}),
    [](const testing::TestParamInfo<ResultCase>& param) { return param.param.mName; });

// What the host may throw at a call, as the module meets it.
void ThrowResultError()
{
  throw AAX::Exception::ResultError(AAX_ERROR_INVALID_ARGUMENT);
}
void ThrowSdkAny()
{
  throw AAX::Exception::Any("injected");
}
void ThrowOutOfMemory()
{
  throw std::bad_alloc();
}
void ThrowOther()
{
  throw 42;
}

struct ThrowCase
{
  const char* mName;
  void (*mThrow)(); // what the host throws at the first AddName
  AAX_Result mExpected;
  const char* mTrace;
};

class AAXRegisterPluginThrows : public AAXRegisterPluginTest,
                                public testing::WithParamInterface<ThrowCase>
{
};

// Whatever is thrown on the way, the host gets a result and one trace with its text.
TEST_P(AAXRegisterPluginThrows, ExceptionIsCaughtTracedAndTurnedIntoAResult)
{
  const ThrowCase& c = GetParam();
  mHost.Calls().ThrowAt("AddName", 0, c.mThrow);

  EXPECT_EQ(Register(), c.mExpected);

  EXPECT_EQ(mDefinition, nullptr);
  EXPECT_EQ(mHost.CollectionReferences(), 0);
  EXPECT_EQ(LastDescriptionCall(), "descriptor0.AddName(\"VUNO\")");
  EXPECT_EQ(Traces(), std::vector<std::string>{c.mTrace});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AAXRegisterPluginThrows,
    testing::Values(
        ThrowCase{"ResultError", ThrowResultError, AAX_ERROR_INVALID_ARGUMENT,
                  "AAXRegisterPlugin exception caught: AAX_ERROR_INVALID_ARGUMENT (-20008)"},
        ThrowCase{"SdkAny", ThrowSdkAny, AAX_ERROR_UNKNOWN_EXCEPTION,
                  "AAXRegisterPlugin exception caught: injected"},
        ThrowCase{"OutOfMemory", ThrowOutOfMemory, AAX_ERROR_UNKNOWN_EXCEPTION,
                  "AAXRegisterPlugin exception caught: std::bad_alloc"},
        ThrowCase{"Unknown", ThrowOther, AAX_ERROR_UNKNOWN_EXCEPTION,
                  "AAXRegisterPlugin exception caught: unknown"}),
    [](const testing::TestParamInfo<ThrowCase>& param) { return param.param.mName; });

TEST_F(AAXRegisterPluginTest, HostWithoutDescriptionHostGetsNullObject)
{
  mHost.OfferDescriptionHost(false);
  EXPECT_EQ(Register(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mDefinition, nullptr);
  EXPECT_TRUE(mHost.Calls().Lines(false).empty());

  EXPECT_EQ(AAXRegisterPlugin(nullptr, &mDefinition), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mDefinition, nullptr);
}

TEST_F(AAXRegisterPluginTest, NowhereToPutTheDefinitionDescribesNothing)
{
  EXPECT_EQ(AAXRegisterPlugin(&mHost, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_TRUE(mHost.Calls().All().empty());
}

TEST_F(AAXRegisterPluginTest, WithoutHostServicesFailuresAreReturnedUntraced)
{
  AAX_CHostServices::Set(nullptr);
  mHost.Calls().Fail("AddAudioIn", 0, AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(Register(), AAX_ERROR_INVALID_ARGUMENT);

  DescriptionHost silent;
  silent.OfferHostServices(false);
  AAX_CHostServices::Set(&silent);
  silent.Calls().Fail("AddCategory", 0, AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(AAXRegisterPlugin(&silent, &mDefinition), AAX_ERROR_INVALID_ARGUMENT);

  EXPECT_TRUE(mHost.Calls().On("services").empty());
  EXPECT_TRUE(silent.Calls().On("services").empty());
}

} // namespace
