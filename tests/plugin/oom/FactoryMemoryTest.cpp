// Instance creation when memory runs out: this program replaces the global allocation
// functions and lets memory run out at every allocation of a creation in turn. Each failed
// creation throws std::bad_alloc, leaves no object and no block behind, and leaves the
// factory's lock free for the next creation, on another thread too.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>

#include "ACFUnknown.h"
#include "ReplacedAllocation.h"
#include "VUNO.h"

namespace
{

using vuno_test::allocation::Alive;
using vuno_test::allocation::Exhaustion;

void Release(VUNO* instance)
{
  AAX_IEffectParameters* effect = instance;
  effect->AddRef();
  effect->Release();
}

// True when another thread can create (and release) an instance within a few seconds, which
// it cannot while the lock is held.
bool AnotherThreadCanCreate()
{
  auto creation = std::async(std::launch::async,
                             []
                             {
                               Release(CreatePluginInstance(iplug::HostInstanceInfo()));
                               return true;
                             });
  if (creation.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
  {
    ADD_FAILURE() << "the factory lock was left held";
    std::abort(); // the creation thread is blocked for good
  }
  return creation.get();
}

TEST(FactoryMemory, EveryAllocationOfACreationCanFailWithoutLeavingAnythingBehind)
{
  // Process-wide lists that keep their first allocation are filled once beforehand.
  Release(CreatePluginInstance(iplug::HostInstanceInfo()));

  const int32_t objectsBefore = CACFUnknown::GetActiveObjectCount();
  int failures = 0;
  for (long allowed = 0;; ++allowed)
  {
    const long aliveBefore = Alive();
    VUNO* instance = nullptr;
    bool threw = false;
    {
      Exhaustion exhaustion(allowed);
      try
      {
        instance = CreatePluginInstance(iplug::HostInstanceInfo());
      }
      catch (const std::bad_alloc&)
      {
        threw = true;
      }
    }
    if (!threw)
    {
      ASSERT_NE(instance, nullptr);
      Release(instance);
      break;
    }
    ++failures;
    EXPECT_EQ(Alive(), aliveBefore)
        << "blocks left behind when allocation " << allowed << " failed";
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), objectsBefore) << "after allocation " << allowed;
    if (allowed % 8 == 0)
    {
      EXPECT_TRUE(AnotherThreadCanCreate()) << "after allocation " << allowed;
    }
    ASSERT_LT(allowed, 100000) << "creation never succeeded";
  }
  EXPECT_GT(failures, 10) << "a creation makes many allocations";
  EXPECT_TRUE(AnotherThreadCanCreate());
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), objectsBefore);
}

} // namespace
