// Instances created on several host threads at once, the very first ones included: this
// program makes no instance before these tests, so the first test creates the factory's lock
// while threads race for it. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ACFUnknown.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{

// Starts `threads` threads that each create `perThread` instances as close together as they
// can, and returns every instance.
std::vector<VUNO*> CreateAtOnce(int threads, int perThread)
{
  std::vector<std::vector<VUNO*>> made(static_cast<size_t>(threads));
  std::atomic<int> ready{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back(
        [&, t]
        {
          ready.fetch_add(1);
          while (ready.load() < threads)
            std::this_thread::yield();
          for (int i = 0; i < perThread; ++i)
            made[size_t(t)].push_back(CreatePluginInstance(iplug::HostInstanceInfo()));
        });
  for (std::thread& worker : workers)
    worker.join();
  std::vector<VUNO*> all;
  for (const auto& list : made)
    all.insert(all.end(), list.begin(), list.end());
  return all;
}

void ExpectFreshAndDistinct(const std::vector<VUNO*>& instances)
{
  for (size_t i = 0; i < instances.size(); ++i)
  {
    ASSERT_NE(instances[i], nullptr);
    for (size_t j = 0; j < i; ++j)
      ASSERT_NE(instances[i], instances[j]);
    const double defaults[] = {0.0, 0.0, 0.0, 1.0, 0.0};
    for (int p = 0; p < kParamCount; ++p)
      EXPECT_EQ(instances[i]->GetParam(p)->Value(), defaults[p]);
    EXPECT_EQ(vuno_test::Inspect(*instances[i]).mEngaged.load(), 1);
  }
}

void ReleaseAll(const std::vector<VUNO*>& instances)
{
  for (VUNO* instance : instances)
  {
    AAX_IEffectParameters* effect = instance;
    effect->AddRef();
    effect->Release();
  }
}

TEST(FactoryThreads, TwoThreadsCreatingTheFirstInstancesAtOnceEachGetTheirOwn)
{
  ASSERT_EQ(CACFUnknown::GetActiveObjectCount(), 0) << "must run first in a fresh process";
  const std::vector<VUNO*> instances = CreateAtOnce(2, 1);
  ASSERT_EQ(instances.size(), 2u);
  ExpectFreshAndDistinct(instances);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), 2);
  ReleaseAll(instances);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), 0);
}

TEST(FactoryThreads, ManyThreadsCreateAndReleaseConcurrently)
{
  const std::vector<VUNO*> instances = CreateAtOnce(6, 4);
  ASSERT_EQ(instances.size(), 24u);
  ExpectFreshAndDistinct(instances);
  // Releases on several threads at once too.
  std::vector<std::thread> releasers;
  for (size_t part = 0; part < 4; ++part)
    releasers.emplace_back(
        [&, part]
        {
          ReleaseAll(std::vector<VUNO*>(instances.begin() + long(part * 6),
                                        instances.begin() + long(part * 6 + 6)));
        });
  for (std::thread& releaser : releasers)
    releaser.join();
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), 0);
}

} // namespace
