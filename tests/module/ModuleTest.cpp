// The module as a host loads it: dlopen, exactly the seven ACF entry points visible, start-up,
// registration, an instance made through the registered factory and rendered through the
// registered render procedure, the unload check, shut-down and unloading.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AAX_ACFExports.h"
#include "AAX_Callbacks.h"
#include "AAX_IEffectParameters.h"
#include "IPlugAAX_RenderInfo.h"
#include "ModuleHost.h"
#include "TestHostContext.h"

namespace
{

using vunotest::ModuleHost;

// The module loaded for one test, unloaded after it.
class Module
{
public:
  Module() : mHandle(dlopen(VUNO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Module()
  {
    if (mHandle) dlclose(mHandle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool Loaded() const { return mHandle != nullptr; }
  void* Symbol(const char* name) const { return dlsym(mHandle, name); }
  template <typename Proc> Proc Get(const char* name) const
  {
    return reinterpret_cast<Proc>(Symbol(name));
  }
  // Unloads now; true when the module is really gone from the process.
  bool Unload()
  {
    const int result = dlclose(mHandle);
    mHandle = nullptr;
    return result == 0 && dlopen(VUNO_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD) == nullptr;
  }

private:
  void* mHandle;
};

TEST(Module, LoadsAndExportsTheSevenEntryPointsOnly)
{
  Module module;
  ASSERT_TRUE(module.Loaded()) << dlerror();
  for (const char* name : kACFExportNames) EXPECT_NE(module.Symbol(name), nullptr) << name;

  // Nothing of the product, the framework or the SDK stand-in is visible.
  for (const char* name :
       {"CreatePluginInstance", "_Z20CreatePluginInstanceRKN5iplug16HostInstanceInfoE", "DllMain",
        "_Z7DllMainP11HINSTANCE__jPv", "gModuleHandle", "CreateEffectParametersProc",
        "_Z26CreateEffectParametersProcv", "GetEffectDescriptions",
        "_Z21GetEffectDescriptionsP14AAX_ICollection", "AAXRegisterPlugin",
        "_Z17AAXRegisterPluginP11IACFUnknownPS0_", "kVUNOModuleVersionInfo", "nvgCreateGL2"})
    EXPECT_EQ(module.Symbol(name), nullptr) << name;
}

TEST(Module, DynamicSymbolTableDefinesExactlyTheSevenEntryPoints)
{
  const std::string command = std::string(VUNO_NM) + " -D --defined-only " + VUNO_MODULE_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> defined;
  char line[1024];
  while (std::fgets(line, sizeof(line), pipe))
  {
    char address[64], type[8], name[512];
    if (std::sscanf(line, "%63s %7s %511s", address, type, name) == 3) defined.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  const std::set<std::string> expected(std::begin(kACFExportNames), std::end(kACFExportNames));
  EXPECT_EQ(defined, expected);
}

TEST(Module, EntryPointsAnswerWithoutAnInstance)
{
  Module module;
  ASSERT_TRUE(module.Loaded()) << dlerror();
  ModuleHost host;
  EXPECT_EQ(module.Get<ACFStartupProc>("ACFStartup")(host.Unknown()), ACF_OK);
  EXPECT_EQ(host.References(), 1) << "the host services are kept";
  EXPECT_EQ(module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow")(host.Unknown()), 0);

  uint64_t version = 0;
  EXPECT_EQ(module.Get<ACFGetSDKVersionProc>("ACFGetSDKVersion")(&version), ACF_OK);
  EXPECT_EQ(version, kAAXSDKVersion);
  EXPECT_NE(module.Get<ACFGetSDKVersionProc>("ACFGetSDKVersion")(nullptr), ACF_OK);

  IACFUnknown* component = host.Unknown();
  EXPECT_LT(module.Get<ACFRegisterComponentProc>("ACFRegisterComponent")(host.Unknown(), 0,
                                                                        &component),
            0);
  EXPECT_EQ(component, nullptr);
  void* factory = &component;
  EXPECT_LT(module.Get<ACFGetClassFactoryProc>("ACFGetClassFactory")(
              host.Unknown(), &IID_IACFUnknown, &IID_IACFUnknown, &factory),
            0);
  EXPECT_EQ(factory, nullptr);

  // A host without a description host: registration fails, hands back nothing, throws nothing.
  host.mOfferDescription = false;
  IACFUnknown* definition = host.Unknown();
  EXPECT_LT(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(host.Unknown(), &definition),
            0);
  EXPECT_EQ(definition, nullptr);
  EXPECT_LT(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(host.Unknown(), nullptr), 0);

  EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(host.Unknown()), ACF_OK);
  EXPECT_EQ(host.References(), 0) << "the host services are given back";
  EXPECT_EQ(module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow")(host.Unknown()), 0);
  EXPECT_TRUE(module.Unload());
}

TEST(Module, LoadedTwiceInTurnStartsAfresh)
{
  for (int round = 0; round < 2; ++round)
  {
    Module module;
    ASSERT_TRUE(module.Loaded()) << dlerror();
    ModuleHost host;
    EXPECT_EQ(module.Get<ACFStartupProc>("ACFStartup")(host.Unknown()), ACF_OK);
    EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(host.Unknown()), ACF_OK);
    EXPECT_TRUE(module.Unload()) << "round " << round;
  }
}

// Registration, then one instance made by procedure 0 and rendered by the registered render
// procedure, as a host does it.
TEST(Module, AnInstanceFromTheRegisteredFactoryKeepsTheModuleLoadedUntilReleased)
{
  Module module;
  ASSERT_TRUE(module.Loaded()) << dlerror();
  const auto canUnloadNow = module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow");
  ModuleHost host;
  ASSERT_EQ(module.Get<ACFStartupProc>("ACFStartup")(host.Unknown()), ACF_OK);
  IACFUnknown* definition = nullptr;
  ASSERT_EQ(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(host.Unknown(), &definition),
            ACF_OK);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(host.mRegistered.mEffects, 1);
  EXPECT_EQ(host.mRegistered.mComponents, 2);
  ASSERT_EQ(host.mRegistered.mFactories[0].size(), 1u);
  ASSERT_EQ(host.mRegistered.mRenderProcs.size(), 2u);
  EXPECT_EQ(host.mAssertions, 0);
  EXPECT_EQ(canUnloadNow(host.Unknown()), 0) << "the description leaves no object alive";

  const auto create =
    reinterpret_cast<AAX_CCreateEffectParametersProc>(host.mRegistered.mFactories[0][0]);
  AAX_IEffectParameters* effect = create();
  ASSERT_NE(effect, nullptr);
  effect->AddRef();
  EXPECT_NE(canUnloadNow(host.Unknown()), 0) << "an instance is alive";

  vunotest::TestHostContext context;
  context.SetStemFormats(AAX_eStemFormat_Mono, AAX_eStemFormat_Mono);
  context.Attach(effect);
  ASSERT_EQ(effect->Initialize(&context), AAX_SUCCESS);
  EXPECT_EQ(effect->UpdateParameterNormalizedValue("5", 1.0, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);

  iplug::AAX_SIPlugPrivateData privateData{};
  ASSERT_EQ(effect->ResetFieldData(iplug::kFieldPrivateData, &privateData, sizeof(privateData)),
            AAX_SUCCESS);
  std::vector<float> in(256, 0.0f), out(256, 1.0f);
  in[0] = 1.0f;
  float* inputs[1] = {in.data()};
  float* outputs[1] = {out.data()};
  int32_t frames = 256;
  int64_t stateNumber = 0;
  iplug::RenderInfo record{};
  record.mAudioInputs = inputs;
  record.mAudioOutputs = outputs;
  record.mBufferLength = &frames;
  record.mPrivateData = &privateData;
  record.mCurrentStateNumber = &stateNumber;
  void* records[] = {&record};
  host.mRegistered.mRenderProcs[0](records, records + 1);
  // Oversampling delays the impulse by 64 samples.
  int peak = 0;
  for (int i = 1; i < frames; ++i)
    if (out[size_t(i)] > out[size_t(peak)]) peak = i;
  EXPECT_EQ(peak, 64);
  EXPECT_EQ(context.LatencyReports(), std::vector<int32_t>{64});

  EXPECT_EQ(effect->Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(context.References(), 0);
  EXPECT_EQ(canUnloadNow(host.Unknown()), 0) << "the released instance is gone";

  definition->Release();
  EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(host.Unknown()), ACF_OK);
  EXPECT_EQ(host.References(), 0);
  for (const auto& collection : host.mCollections) EXPECT_EQ(collection->References(), 0);
  EXPECT_TRUE(module.Unload());
}

} // namespace
