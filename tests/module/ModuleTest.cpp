// The module as a host loads it, through its raw exports: dlopen, exactly the seven ACF entry
// points visible, start-up, registration into the stand-in host's description host, the
// unload check with and without an instance, shut-down and unloading. (Rendering and
// automation through the module are the host's tests.)
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AAX_ACFExports.h"
#include "AAX_Callbacks.h"
#include "AAX_IEffectParameters.h"
#include "DescriptionHost.h"

namespace
{

using vunohost::DescriptionHost;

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
  for (const char* name : kACFExportNames)
    EXPECT_NE(module.Symbol(name), nullptr) << name;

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
  DescriptionHost host;
  EXPECT_EQ(module.Get<ACFStartupProc>("ACFStartup")(&host), ACF_OK);
  EXPECT_EQ(module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow")(&host), 0);

  uint64_t version = 0;
  EXPECT_EQ(module.Get<ACFGetSDKVersionProc>("ACFGetSDKVersion")(&version), ACF_OK);
  EXPECT_EQ(version, kAAXSDKVersion);
  EXPECT_NE(module.Get<ACFGetSDKVersionProc>("ACFGetSDKVersion")(nullptr), ACF_OK);

  IACFUnknown* component = &host;
  EXPECT_LT(module.Get<ACFRegisterComponentProc>("ACFRegisterComponent")(&host, 0, &component), 0);
  EXPECT_EQ(component, nullptr);
  void* factory = &component;
  EXPECT_LT(module.Get<ACFGetClassFactoryProc>("ACFGetClassFactory")(&host, &IID_IACFUnknown,
                                                                     &IID_IACFUnknown, &factory),
            0);
  EXPECT_EQ(factory, nullptr);

  // No place for the definition: registration fails and describes nothing.
  EXPECT_LT(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(&host, nullptr), 0);

  EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(&host), ACF_OK);
  EXPECT_EQ(module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow")(&host), 0);
  EXPECT_TRUE(module.Unload());
}

TEST(Module, LoadedTwiceInTurnStartsAfresh)
{
  for (int round = 0; round < 2; ++round)
  {
    Module module;
    ASSERT_TRUE(module.Loaded()) << dlerror();
    DescriptionHost host;
    EXPECT_EQ(module.Get<ACFStartupProc>("ACFStartup")(&host), ACF_OK);
    EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(&host), ACF_OK);
    EXPECT_TRUE(module.Unload()) << "round " << round;
  }
}

// Registration, then one instance made by procedure 0, as a host does it: the module stays
// loaded while the instance lives and unloads completely once it is released.
TEST(Module, AnInstanceFromTheRegisteredFactoryKeepsTheModuleLoadedUntilReleased)
{
  Module module;
  ASSERT_TRUE(module.Loaded()) << dlerror();
  const auto canUnloadNow = module.Get<ACFCanUnloadNowProc>("ACFCanUnloadNow");
  DescriptionHost host;
  ASSERT_EQ(module.Get<ACFStartupProc>("ACFStartup")(&host), ACF_OK);
  IACFUnknown* definition = nullptr;
  ASSERT_EQ(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(&host, &definition), ACF_OK);
  const vunohost::PackageDescription* package = host.FindDefinition(definition);
  ASSERT_NE(package, nullptr);
  ASSERT_EQ(package->mEffects.size(), 1u);
  const auto create = reinterpret_cast<AAX_CCreateEffectParametersProc>(
      package->mEffects[0].ProcPtr(AAX_eProcPtrID_Create_EffectParameters));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(canUnloadNow(&host), 0) << "the description leaves no object alive";

  AAX_IEffectParameters* effect = create();
  ASSERT_NE(effect, nullptr);
  effect->AddRef();
  EXPECT_NE(canUnloadNow(&host), 0) << "an instance is alive";
  AAX_IEffectParameters* second = create();
  second->AddRef();
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_NE(canUnloadNow(&host), 0) << "the first instance is still alive";

  // Assertion reports reach the host services from ACFStartup until ACFShutdown: a render
  // record's private data of the wrong size is one.
  EXPECT_TRUE(host.Messages().empty()) << "no assertion report or trace so far";
  unsigned char field[4] = {};
  effect->ResetFieldData(23, field, sizeof(field));
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].mKind, vunohost::HostMessage::kAssertion);
  EXPECT_NE(host.Messages()[0].mText.find("iDataSize == sizeof(AAX_SIPlugPrivateData)"),
            std::string::npos)
      << host.Messages()[0].mText;
  definition->Release();
  EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(&host), ACF_OK);
  effect->ResetFieldData(23, field, sizeof(field));
  EXPECT_EQ(host.Messages().size(), 1u) << "the host services are gone after ACFShutdown";

  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(canUnloadNow(&host), 0) << "the released instances are gone";
  EXPECT_TRUE(module.Unload());
}

} // namespace
