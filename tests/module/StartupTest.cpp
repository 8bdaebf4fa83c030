// The DLL start-up of our modules, seen from the program that loads one: DllMain comes with
// the module's own handle after the module's static initialisers on load, and before its
// exit-time destructors on unload; Linux gives no thread notifications.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace
{
struct Event
{
  std::string mName;
  const void* mHandle;
};
std::vector<Event> gEvents;
} // namespace

extern "C" __attribute__((visibility("default"))) void ProbeEvent(const char* event,
                                                                  const void* handle)
{
  gEvents.push_back(Event{event, handle});
}

namespace
{

std::vector<std::string> Names()
{
  std::vector<std::string> names;
  for (const Event& event : gEvents)
    names.push_back(event.mName);
  return names;
}

TEST(DllStartup, DllMainFollowsTheStaticInitialisersAndPrecedesTheExitTimeDestructors)
{
  gEvents.clear();
  void* module = dlopen(VUNO_STARTUP_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(Names(), (std::vector<std::string>{"static initialiser", "process attach"}));

  const auto useLocalStatic = reinterpret_cast<void (*)()>(dlsym(module, "ProbeUseLocalStatic"));
  ASSERT_NE(useLocalStatic, nullptr);
  useLocalStatic();
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(useLocalStatic), &info), 0);
  ASSERT_EQ(dlclose(module), 0);

  EXPECT_EQ(Names(), (std::vector<std::string>{"static initialiser", "process attach",
                                               "local static made", "process detach",
                                               "local static destructor", "global destructor"}));
  for (const Event& event : gEvents)
  {
    if (event.mName.rfind("process", 0) != 0) continue;
    EXPECT_EQ(event.mHandle, info.dli_fbase) << event.mName << ": the module's own handle";
  }
}

} // namespace
