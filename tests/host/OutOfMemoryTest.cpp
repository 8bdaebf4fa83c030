// Memory the host cannot get (a shell's ulimit -v) ends a command like any other failure: one
// line that says so, exit code 1 and no file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

#include "HostTestSupport.h"
#include "Sanitized.h"

namespace vuno_test
{

namespace
{
class OutOfMemoryTest : public ScratchFolderTest
{
};

// Where allocation starts to fail depends on the libraries' sizes: the limits run from where
// the loader cannot map them to where the render has room, and somewhere between a
// C++ allocation fails.
TEST_F(OutOfMemoryTest, ACommandThatRunsOutOfMemorySaysSoInOneLine)
{
#ifdef VUNO_TEST_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address space limit";
#endif
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 96000));
  const std::vector<std::string> before = Listing();
  int outOfMemory = 0, rendered = 0;
  for (rlim_t kib = 8 * 1024; kib <= 48 * 1024; kib += 512)
  {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    const rlimit limit{kib * 1024, kib * 1024};
    const HostRun run =
        HostProcess({"render", PathOf("in.wav"), PathOf("out.wav"), "--module", ModulePath()},
                    [limit] { setrlimit(RLIMIT_AS, &limit); })
            .Wait();
    if (run.mExitCode == 127) continue; // the loader could not map a library: not the host yet
    if (run.mExitCode == 0)
    {
      ++rendered;
      std::remove(PathOf("out.wav").c_str());
      continue;
    }
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    const std::vector<std::string> lines = Lines(run.mErr);
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    EXPECT_EQ(lines[0].rfind("vuno-host: error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("bad_alloc"), std::string::npos) << lines[0];
    outOfMemory += lines[0] == "vuno-host: error: out of memory";
    EXPECT_EQ(Listing(), before);
  }
  EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail";
  EXPECT_GT(rendered, 0) << "no limit left room for the render";
}
} // namespace

} // namespace vuno_test
