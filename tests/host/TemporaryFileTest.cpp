// Temporary files that nothing leaves behind: the render's outputs have no name until the
// commit, so that a kill leaves nothing; their folder is held, so that one renamed meanwhile
// gets its files and keeps no temporary; and a temporary file that cannot be removed (a
// folder made read-only, on a file system without unnamed files) is named in the message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "HostTestSupport.h"
#include "WaitUntil.h"

namespace vuno_test
{

namespace
{
class TemporaryFileTest : public ScratchFolderTest
{
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    WriteAudioFile(PathOf("source.wav"), TestSignal(1, 20 * 48000));
    mBytes = vunohost::ReadWholeFile(PathOf("source.wav"), 1u << 24);
    ASSERT_EQ(unlink(PathOf("source.wav").c_str()), 0);
  }

  std::vector<uint8_t> mBytes;
};

enum class End
{
  kKilled,              // SIGKILL while it renders
  kFolderRenamed,       // its folder renamed while it renders; the render then completes
  kReadOnly,            // its folder made read-only while it renders; the render then completes
  kReadOnlyThenStopped, // its folder made read-only while it renders, then SIGTERM
};

// IN comes through a FIFO that the test holds after half of the file, so that what the test
// does to the process or its folder comes while the render is under way, with both outputs
// made; then the rest of IN.
TEST_F(TemporaryFileTest, AnAbruptEndOrAChangedFolderLeavesNoTemporaryFile)
{
  std::string why;
  const std::optional<ChildUser> user = UnprivilegedUser(why);
  const struct
  {
    End mEnd;
    bool mUnnamedFiles; // else a file system without them, where temporaries have names
    const char* mName;
  } cases[] = {
      {End::kKilled, true, "killed"},
      {End::kFolderRenamed, true, "folder renamed"},
      {End::kFolderRenamed, false, "folder renamed, no unnamed files"},
      {End::kReadOnly, true, "folder made read-only"},
      {End::kReadOnly, false, "folder made read-only, no unnamed files"},
      {End::kReadOnlyThenStopped, true, "folder made read-only, then a signal"},
      {End::kReadOnlyThenStopped, false, "folder made read-only, then a signal, no unnamed files"},
  };
  ASSERT_EQ(chmod(mFolder.c_str(), 0755), 0);
  int round = 0;
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const bool readOnly = test.mEnd == End::kReadOnly || test.mEnd == End::kReadOnlyThenStopped;
    if (readOnly && !user)
    {
      std::printf("skipped (%s): %s\n", test.mName, why.c_str());
      continue;
    }
    const std::string folder = PathOf("a" + std::to_string(++round));
    const std::string moved = folder + "-moved";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    if (user)
    {
      ASSERT_EQ(chown(folder.c_str(), user->mUser, user->mGroup), 0);
    }
    std::optional<ScopedEnvironment> noUnnamedFiles;
    if (!test.mUnnamedFiles)
      noUnnamedFiles.emplace(std::vector<std::pair<std::string, std::string>>{
          {"LD_PRELOAD", FailingCallsPath()}, {"VUNO_TEST_NO_TMPFILE", "1"}});

    // A FIFO, which the host opens by its name as any user may.
    const std::string fifo = folder + "-in.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(chmod(fifo.c_str(), 0666), 0);
    HostProcess host({"render", fifo, folder + "/o.wav", "--save-state", folder + "/s.bin",
                      "--module", ModulePath()},
                     user ? BecomeUser(*user) : std::function<void()>());
    noUnnamedFiles.reset();
    std::atomic<bool> halfTaken{false}, goOn{false};
    std::thread writer(
        [&]
        {
          // A writer's open succeeds once the host has opened the FIFO to read it.
          int feed = -1;
          if (!WaitUntil(
                  [&]
                  {
                    feed = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    return feed >= 0;
                  }))
            return;
          fcntl(feed, F_SETFL, 0);
          // A host that went away ends the write (EPIPE), not the test.
          HoldOffPipeSignalForThisThread();
          const size_t half = mBytes.size() / 2;
          if (WriteFully(feed, mBytes.data(), half))
          {
            halfTaken = true;
            if (WaitUntil([&] { return goOn.load(); }))
              WriteFully(feed, mBytes.data() + half, mBytes.size() - half);
          }
          close(feed);
        });
    const bool underWay =
        WaitUntil([&] { return halfTaken && FilesHeldIn(host.Pid(), folder).size() >= 2; });
    if (!underWay) kill(host.Pid(), SIGKILL);
    // What the test does comes before the rest of IN: no assertion may return before that.
    int done = 0;
    if (underWay && test.mEnd == End::kKilled) done = kill(host.Pid(), SIGKILL);
    if (underWay && test.mEnd == End::kFolderRenamed) done = rename(folder.c_str(), moved.c_str());
    if (underWay && readOnly) done = chmod(folder.c_str(), 0555);
    if (underWay && done == 0 && test.mEnd == End::kReadOnlyThenStopped)
      done = kill(host.Pid(), SIGTERM);
    goOn = true;
    writer.join();
    const HostRun run = host.Wait();
    ASSERT_TRUE(underWay) << "the render did not take the first half of IN";
    ASSERT_EQ(done, 0) << std::strerror(errno);

    switch (test.mEnd)
    {
    case End::kKilled:
      EXPECT_EQ(run.mExitCode, 128 + SIGKILL);
      EXPECT_EQ(NamesIn(folder), std::vector<std::string>{});
      break;
    case End::kFolderRenamed:
      // The outputs reach the folder that was checked, under its new name.
      EXPECT_EQ(run.mExitCode, 0) << run.mErr;
      EXPECT_EQ(NamesIn(moved), (std::vector<std::string>{"o.wav", "s.bin"}));
      EXPECT_FALSE(std::filesystem::exists(folder));
      break;
    case End::kReadOnly:
    case End::kReadOnlyThenStopped:
    {
      EXPECT_EQ(run.mExitCode, 1) << run.mErr;
      const std::string denied =
          test.mEnd == End::kReadOnly
              ? "vuno-host: error: cannot write " + folder +
                    "/o.wav: Permission denied; nothing was written"
              : std::string("vuno-host: error: interrupted by SIGTERM; nothing was written");
      const std::vector<std::string> lines = Lines(run.mErr);
      ASSERT_EQ(lines.size(), 1u) << run.mErr;
      if (test.mUnnamedFiles)
      {
        EXPECT_EQ(lines[0], denied);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{});
        break;
      }
      // Named from the start, they stay: the message names every one of them, and only them.
      std::smatch names;
      const std::regex left(
          std::regex_replace(denied, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
          "; the temporary file (.+)/(\\.o\\.wav\\.vuno-\\w{6}), (.+)/(\\.s\\.bin\\.vuno-\\w{6}) "
          "could not be removed");
      ASSERT_TRUE(std::regex_match(lines[0], names, left)) << lines[0];
      EXPECT_EQ(names[1].str(), folder);
      EXPECT_EQ(names[3].str(), folder);
      EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{names[2].str(), names[4].str()}));
      break;
    }
    }
    chmod(folder.c_str(), 0777); // for the clean-up
  }
}
} // namespace

} // namespace vuno_test
