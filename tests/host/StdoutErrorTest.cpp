// Output on stdout that cannot be written is a failure: one line on stderr and exit code 1,
// never a success with the output lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
class StdoutErrorTest : public ScratchFolderTest
{
};

TEST_F(StdoutErrorTest, AFailedWriteToStdoutIsOneLineAndExitCodeOne)
{
  // Exactly 52 bytes, so state show has a stored state to print and no size warning to add to
  // stderr.
  std::ofstream(PathOf("state.bin"), std::ios::binary) << std::string(52, '\0');
  // Every write to /dev/full fails with ENOSPC, whose strerror text ends this message.
  const std::string full = "cannot write to standard output: No space left on device";
  // A write to a closed descriptor fails with EBADF, whose strerror text ends this message.
  const std::string closed = "cannot write to standard output: Bad file descriptor";
  const struct
  {
    std::vector<std::string> mArguments;
    bool mClosed; // stdout closed, else /dev/full
    std::string mMessage;
  } cases[] = {
      {{"info", "--module", ModulePath()}, false, full},
      {{"state", "show", PathOf("state.bin"), "--module", ModulePath()}, false, full},
      {{"--help"}, false, full},
      {{"render", "--help"}, false, full},
      {{"demo", PathOf("demo"), "--module", ModulePath()}, false, full},
      {{"info", "--module", ModulePath()}, true, closed},
      {{"--help"}, true, closed},
  };
  for (const auto& test : cases)
  {
    std::string shown;
    // The trace reads like a shell command: the arguments, each followed by a space, and then the
    // redirection.
    for (const std::string& argument : test.mArguments)
      shown += argument + " ";
    SCOPED_TRACE(shown + (test.mClosed ? ">&-" : ">/dev/full"));
    // The flag is copied into the lambda by value rather than captured through the loop's
    // reference.
    const bool closeIt = test.mClosed;
    const HostRun run = HostProcess(test.mArguments,
                                    [closeIt]
                                    {
                                      if (closeIt)
                                      {
                                        // Descriptor 1 is left closed, so the host's writes to
                                        // stdout fail with EBADF.
                                        close(STDOUT_FILENO);
                                        return;
                                      }
                                      const int device = open("/dev/full", O_WRONLY);
                                      // dup2 puts /dev/full on descriptor 1; closing the original
                                      // leaves stdout as its only descriptor.
                                      dup2(device, STDOUT_FILENO);
                                      close(device);
                                    })
                            .Wait();
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    // One error line, the last: the demo's render summary comes before it.
    const std::vector<std::string> lines = Lines(run.mErr);
    EXPECT_FALSE(lines.empty());
    // Skipping on empty output keeps lines.back() below from reading past an empty vector.
    if (lines.empty()) continue;
    EXPECT_EQ(lines.back(), "vuno-host: error: " + test.mMessage) << run.mErr;
    // Exactly one error line, so the failure is not reported twice.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.rfind("vuno-host: error: ", 0) == 0; }),
              1)
        << run.mErr;
  }
}
} // namespace

} // namespace vuno_test
