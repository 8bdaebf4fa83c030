// The instance factory and the module entry: instances as the host gets them, their release
// through the AAX face, and DllMain.
#include <gtest/gtest.h>

#include "ACFUnknown.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{

TEST(Factory, EveryCallGivesANewInstanceWithNoReferenceAndItsOwnState)
{
  // The active-object count is global, so each test compares against its own baseline rather than
  // zero; two creations must raise it by exactly two.
  const int32_t aliveBefore = CACFUnknown::GetActiveObjectCount();
  VUNO* first = CreatePluginInstance(iplug::HostInstanceInfo());
  VUNO* second = CreatePluginInstance(iplug::HostInstanceInfo());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), aliveBefore + 2);

  AAX_IEffectParameters* firstEffect = first;
  AAX_IEffectParameters* secondEffect = second;
  EXPECT_EQ(firstEffect->AddRef(), 1u) << "handed over with a count of 0";
  EXPECT_EQ(secondEffect->AddRef(), 1u);

  // Setting Attack on the first instance and firing its hook must leave the second instance's
  // parameter and its engine's attack map at 0.0, so no state is shared.
  first->GetParam(kAttack)->Set(9.0);
  first->OnParamValueChanged(kAttack);
  EXPECT_EQ(second->GetParam(kAttack)->Value(), 0.0);
  EXPECT_EQ(vuno_test::Inspect(*second).mAttackMap.mOutput.load(), 0.0);

  // Each count goes 1 to 0 here, which deletes the instance and returns the global count to the
  // baseline.
  EXPECT_EQ(firstEffect->Release(), 0u);
  EXPECT_EQ(secondEffect->Release(), 0u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), aliveBefore);
}

TEST(Factory, TheLastReleaseThroughTheAAXFaceDeletesTheInstance)
{
  const int32_t aliveBefore = CACFUnknown::GetActiveObjectCount();
  AAX_IEffectParameters* effect = CreatePluginInstance(iplug::HostInstanceInfo());
  effect->AddRef();

  void* queried = nullptr;
  ASSERT_EQ(effect->QueryInterface(IID_AAX_IEffectParameters, &queried), ACF_OK);
  EXPECT_EQ(queried, static_cast<void*>(effect));
  void* unknown = nullptr;
  ASSERT_EQ(effect->QueryInterface(IID_IACFUnknown, &unknown), ACF_OK);
  // Preset to a non-null value so the check below shows that a failed query writes null into the
  // out pointer.
  void* none = &unknown;
  EXPECT_EQ(effect->QueryInterface(IID_AAX_IController, &none), ACF_E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // The two successful queries above each added a reference to the one from AddRef, so the count
  // falls 3, 2, 1, 0.
  EXPECT_EQ(effect->Release(), 2u);
  EXPECT_EQ(effect->Release(), 1u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), aliveBefore + 1) << "still referenced";
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), aliveBefore);
}

TEST(ModuleEntry, DllMainRecordsTheHandleForEveryNotificationAndReturnsTrue)
{
  // gModuleHandle is a process-wide global, so it is saved here and restored after the loop.
  const HINSTANCE saved = gModuleHandle;
  const HINSTANCE handle = reinterpret_cast<HINSTANCE>(0x7f0012340000);
  for (DWORD reason :
       {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
  {
    // Cleared before each call so every notification reason must record the handle itself.
    gModuleHandle = nullptr;
    EXPECT_EQ(DllMain(handle, reason, reinterpret_cast<LPVOID>(0x1)), TRUE) << reason;
    EXPECT_EQ(gModuleHandle, handle) << reason;
  }
  gModuleHandle = saved;
}

} // namespace
