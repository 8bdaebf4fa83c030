// What vuno-host does to the files it replaces: their mode and owner stay, a file the user may
// not write is left alone, two outputs never meet in one file through links, and a command
// that fails or is stopped has replaced none of its outputs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "../support/WaitUntil.h"
#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
constexpr char kOld[] = "old contents\n";

class OutputFileTest : public ScratchFolderTest
{
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    mUmask = umask(022);
    vunohost::WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4800));
  }
  void TearDown() override
  {
    umask(mUmask);
    ScratchFolderTest::TearDown();
  }

  static void WriteText(const std::string& path, const std::string& text)
  {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static struct stat Status(const std::string& path)
  {
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
  }
  std::vector<std::string> Render(const std::string& out, std::vector<std::string> more = {})
  {
    std::vector<std::string> arguments = {"render", PathOf("in.wav"), out};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"--module", ModulePath()});
    return arguments;
  }

  mode_t mUmask = 0;
};

// A replaced file keeps its permission bits, and its owner and group when root replaces
// another user's file; a new file gets the mode the file-creation mask gives.
TEST_F(OutputFileTest, ReplacedFilesKeepTheirModeAndOwner)
{
  const bool root = geteuid() == 0;
  const struct
  {
    const char* mName;
    mode_t mMode;     // of the existing file; 0: none there
    bool mOtherOwner; // the existing file belongs to user and group 65534 (root only)
    mode_t mUmask;
    mode_t mExpected;
  } cases[] = {
      {"group-readable", 0640, false, 022, 0640}, {"private", 0600, false, 022, 0600},
      {"open to all", 0666, false, 077, 0666},    {"executable", 0754, false, 022, 0754},
      {"another user's", 0640, true, 022, 0640},  {"new, mask 022", 0, false, 022, 0644},
      {"new, mask 027", 0, false, 027, 0640},
  };
  for (const auto& test : cases)
  {
    if (test.mOtherOwner && !root) continue; // only root may give a file away
    SCOPED_TRACE(test.mName);
    const std::string out = PathOf("out.wav"), state = PathOf("state.bin");
    for (const std::string& path : {out, state})
    {
      unlink(path.c_str());
      if (test.mMode == 0) continue;
      WriteText(path, kOld);
      ASSERT_EQ(chmod(path.c_str(), test.mMode), 0);
      if (test.mOtherOwner)
      {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      }
    }
    umask(test.mUmask);
    const HostRun run = RunHost(Render(out, {"--save-state", state}));
    umask(022);
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(vunohost::ReadAudioFile(out).Frames(), 4800);
    EXPECT_EQ(vunohost::ReadWholeFile(state, 1024).size(), 52u);
    for (const std::string& path : {out, state})
    {
      SCOPED_TRACE(path);
      const struct stat status = Status(path);
      EXPECT_EQ(status.st_mode & 07777, test.mExpected);
      EXPECT_EQ(status.st_uid, test.mOtherOwner ? 65534u : geteuid());
      EXPECT_EQ(status.st_gid, test.mOtherOwner ? 65534u : getegid());
    }
  }
}

// As a user who may not write them: a write-protected output is refused, naming it; a writable
// one in a folder the user may not write is refused, naming the folder. Nothing changes.
TEST_F(OutputFileTest, FilesTheUserMayNotWriteAreLeftAlone)
{
  std::string why;
  const std::optional<ChildUser> user = UnprivilegedUser(why);
  if (!user) GTEST_SKIP() << why;
  const std::string open = PathOf("open"), closed = PathOf("closed");
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(closed.c_str(), 0777), 0);
  ASSERT_EQ(chmod(mFolder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0); // no mask
  const std::string protectedFile = open + "/protected", writable = closed + "/writable";
  for (const std::string& path : {protectedFile, writable})
    WriteText(path, kOld);
  ASSERT_EQ(chmod(protectedFile.c_str(), 0444), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0555), 0);

  const std::string denied = ": Permission denied";
  const struct
  {
    std::vector<std::string> mArguments;
    std::string mMessage;
  } cases[] = {
      {Render(protectedFile), "cannot write " + protectedFile + denied},
      {Render(open + "/out.wav", {"--save-state", protectedFile}),
       "cannot write " + protectedFile + denied},
      {{"editor", "--screenshot", protectedFile, "--module", ModulePath()},
       "cannot write " + protectedFile + denied},
      {Render(writable), "cannot write " + writable + ": cannot create a file in the folder " +
                             closed + " (Permission denied)"},
      {Render(open + "/out.wav", {"--save-state", writable}),
       "cannot write " + writable + ": cannot create a file in the folder " + closed +
           " (Permission denied)"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mArguments[0] + " " + test.mMessage);
    const HostRun run = RunHostAs(*user, test.mArguments);
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: " + test.mMessage});
    for (const std::string& path : {protectedFile, writable})
      EXPECT_TRUE(ReadText(path) == kOld) << path << " was changed";
    EXPECT_EQ(Listing(), (std::vector<std::string>{"closed", "in.wav", "open"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(open), {}), 1);
  }
  chmod(closed.c_str(), 0755); // for the clean-up, as any user
}

TEST_F(OutputFileTest, AMissingTemporaryFolderIsNamed)
{
  const std::string missing = PathOf("no-such-folder");
  setenv("TMPDIR", missing.c_str(), 1);
  const HostRun run = RunHost(Render("/dev/null"));
  unsetenv("TMPDIR");
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  EXPECT_EQ(Lines(run.mErr),
            std::vector<std::string>{"vuno-host: error: cannot write /dev/null: cannot create a "
                                     "temporary file in TMPDIR (" +
                                     missing + ") (No such file or directory)"});
}

// Two outputs that a write would bring to one file, through dangling links, chains of links
// and ".." in their targets, are refused before anything is written.
TEST_F(OutputFileTest, OutputsThatLinksMakeOneFileAreRefused)
{
  ASSERT_EQ(mkdir(PathOf("sub").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(PathOf("sub/deeper").c_str(), 0777), 0);
  const auto link = [this](const std::string& target, const std::string& name)
  { ASSERT_EQ(symlink(target.c_str(), PathOf(name).c_str()), 0); };
  link("o2.wav", "st.lnk");               // dangling, to OUT
  link("st.bin", "out.lnk");              // dangling, to the state
  link("st.lnk", "chain.lnk");            // chain.lnk -> st.lnk -> o2.wav
  link("../o2.wav", "sub/up.lnk");        // sub/../o2.wav
  link("sub/deeper", "deep");             // a linked folder: deep/.. is sub, not here
  link("../o2.wav", "sub/deeper/up.lnk"); // through deep/: sub/o2.wav
  link(PathOf("o2.wav"), "absolute.lnk"); // an absolute target
  link("sub/../chain.lnk", "dotted.lnk"); // ".." in the middle of a chain
  const std::vector<std::string> before = Listing();

  const std::string o2 = PathOf("o2.wav");
  const struct
  {
    std::string mOut;
    std::string mState;
    bool mSame;
  } cases[] = {
      {o2, PathOf("st.lnk"), true},
      {PathOf("out.lnk"), PathOf("st.bin"), true},
      {o2, PathOf("chain.lnk"), true},
      {o2, PathOf("sub/up.lnk"), true},
      {PathOf("sub/o2.wav"), PathOf("deep/up.lnk"), true},
      {o2, PathOf("absolute.lnk"), true},
      {PathOf("chain.lnk"), PathOf("dotted.lnk"), true},
      {o2, PathOf("deep/up.lnk"), false}, // sub/o2.wav, another file
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mOut + " and " + test.mState);
    const HostRun run = RunHost(Render(test.mOut, {"--save-state", test.mState}));
    if (test.mSame)
    {
      EXPECT_EQ(run.mExitCode, 2) << run.mErr;
      EXPECT_EQ(Lines(run.mErr),
                std::vector<std::string>{"vuno-host: error: --save-state " + test.mState +
                                         " is the same file as OUT; choose another name"});
      EXPECT_EQ(Listing(), before);
    }
    else
    {
      EXPECT_EQ(run.mExitCode, 0) << run.mErr;
      EXPECT_EQ(vunohost::ReadAudioFile(o2).Frames(), 4800);
      EXPECT_EQ(vunohost::ReadWholeFile(PathOf("sub/o2.wav"), 1024).size(), 52u);
    }
  }
}

// Reads a FIFO in the background: all of it, or its first `limit` bytes before it goes away.
class FifoReader
{
public:
  FifoReader(std::string path, size_t limit) : mPath(std::move(path)), mLimit(limit)
  {
    mThread = std::thread([this] { Collect(); });
  }
  ~FifoReader()
  {
    // A reader still waiting for a writer gets one that writes nothing.
    if (!mDone)
    {
      const int unblock = open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
      if (unblock >= 0) close(unblock);
    }
    mThread.join();
  }
  bool Done() const { return mDone; }
  size_t Bytes() const { return mBytes; }

private:
  void Collect()
  {
    const int descriptor = open(mPath.c_str(), O_RDONLY); // waits for the writer
    char buffer[4096];
    while (descriptor >= 0 && mBytes < mLimit)
    {
      const ssize_t got = read(descriptor, buffer, std::min(sizeof(buffer), mLimit - mBytes));
      if (got <= 0) break;
      mBytes += size_t(got);
    }
    if (descriptor >= 0) close(descriptor);
    mDone = true;
  }

  std::string mPath;
  size_t mLimit;
  std::atomic<size_t> mBytes{0};
  std::atomic<bool> mDone{false};
  std::thread mThread;
};

// A FIFO with no reader holds the command at its end; a signal then, or a FIFO whose reader
// goes away, fails the command: no existing file has been replaced, and the message says what
// reached the FIFOs.
class AllOrNothingTest : public OutputFileTest
{
protected:
  void SetUp() override
  {
    OutputFileTest::SetUp();
    // Larger than a pipe holds, so that a reader that goes away is found while writing.
    vunohost::WriteAudioFile(PathOf("in.wav"), TestSignal(2, 48000));
    // The temporary files of the FIFOs' outputs go to this test's own folder.
    mTemporaries = PathOf("tmp");
    ASSERT_EQ(mkdir(mTemporaries.c_str(), 0777), 0);
    setenv("TMPDIR", mTemporaries.c_str(), 1);
    const HostRun reference = RunHost(Render(PathOf("reference.wav")));
    ASSERT_EQ(reference.mExitCode, 0) << reference.mErr;
    mOutBytes = size_t(Status(PathOf("reference.wav")).st_size);
    ASSERT_EQ(unlink(PathOf("reference.wav").c_str()), 0);
  }
  void TearDown() override
  {
    unsetenv("TMPDIR");
    OutputFileTest::TearDown();
  }
  // A complete temporary file of OUT's beside it, or OUT replaced.
  bool OutFinished() const
  {
    std::error_code error;
    for (const std::string& name : Listing())
      if (name.rfind(".out.wav.vuno-", 0) == 0 &&
          std::filesystem::file_size(PathOf(name), error) == mOutBytes)
        return true;
    return ReadText(PathOf("out.wav")) != kOld;
  }

  std::string mTemporaries;
  size_t mOutBytes = 0;
};

TEST_F(AllOrNothingTest, ASignalWhileAFifoHasNoReaderReplacesNothing)
{
  const std::string out = PathOf("out.wav"), outFifo = PathOf("out.fifo");
  const std::string state = PathOf("state.fifo");
  ASSERT_EQ(mkfifo(outFifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(state.c_str(), 0600), 0);
  const struct
  {
    bool mOutIsFifo; // read in full; else a regular file with old contents
    int mSignal;
    std::string mMessage;
  } cases[] = {
      {false, SIGINT, "interrupted by SIGINT; nothing was written"},
      {false, SIGTERM, "interrupted by SIGTERM; nothing was written"},
      {true, SIGINT, "interrupted by SIGINT; what was written: " + outFifo + " in full"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mMessage);
    WriteText(out, kOld);
    const std::vector<std::string> before = Listing();
    std::optional<FifoReader> outReader;
    if (test.mOutIsFifo) outReader.emplace(outFifo, SIZE_MAX);
    HostProcess host(Render(test.mOutIsFifo ? outFifo : out, {"--save-state", state}));
    // Rendered, and at the state's FIFO.
    ASSERT_TRUE(WaitUntil([&] { return test.mOutIsFifo ? outReader->Done() : OutFinished(); }));
    kill(host.Pid(), test.mSignal);
    const HostRun run = host.Wait();
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: " + test.mMessage});
    EXPECT_TRUE(ReadText(out) == kOld) << "OUT was replaced";
    if (outReader)
    {
      EXPECT_EQ(outReader->Bytes(), mOutBytes);
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
  }
}

TEST_F(AllOrNothingTest, AFifoWhoseReaderGoesAwayReplacesNothingAndSaysWhatItTook)
{
  const std::string outFifo = PathOf("out.fifo"), state = PathOf("state.bin");
  ASSERT_EQ(mkfifo(outFifo.c_str(), 0600), 0);
  WriteText(state, kOld);
  const std::vector<std::string> before = Listing();
  constexpr size_t kTaken = 1000;
  std::optional<FifoReader> reader;
  reader.emplace(outFifo, kTaken);
  const HostRun run = RunHost(Render(outFifo, {"--save-state", state}));
  reader.reset();
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  const std::vector<std::string> lines = Lines(run.mErr);
  ASSERT_EQ(lines.size(), 1u) << run.mErr;
  std::smatch match;
  const std::regex expected("vuno-host: error: cannot write " + outFifo +
                            ": Broken pipe; what was written: ([0-9]+) of " +
                            std::to_string(mOutBytes) + " bytes into " + outFifo);
  ASSERT_TRUE(std::regex_match(lines[0], match, expected)) << lines[0];
  const size_t written = std::stoul(match[1]);
  EXPECT_GE(written, kTaken); // what the reader took, and what the pipe held when it went
  EXPECT_LT(written, mOutBytes);
  EXPECT_TRUE(ReadText(state) == kOld) << "the state file was replaced";
  EXPECT_EQ(Listing(), before);
  EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
}

} // namespace
} // namespace vuno_test
