// What vuno-host does to the files it replaces: their mode and owner stay, a file the user may
// not write is left alone, two outputs never meet in one file through links, and a command
// that fails or is stopped has replaced none of its outputs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "FifoReader.h"
#include "HostErrors.h"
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
    WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4800));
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
struct ReplacedFileCase
{
  const char* mName;
  mode_t mMode;     // of the existing file; 0: none there
  bool mOtherOwner; // the existing file belongs to user and group 65534 (root only)
  mode_t mUmask;
  mode_t mExpected;
};
void PrintTo(const ReplacedFileCase& test, std::ostream* out)
{
  *out << test.mName;
}

class ReplacedFileTest : public OutputFileTest,
                         public ::testing::WithParamInterface<ReplacedFileCase>
{
};

TEST_P(ReplacedFileTest, KeepsItsModeAndOwner)
{
  const ReplacedFileCase& test = GetParam();
  if (test.mOtherOwner && geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  const std::string out = PathOf("out.wav"), state = PathOf("state.bin");
  for (const std::string& path : {out, state})
  {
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

const ReplacedFileCase kReplacedFileCases[] = {
    {"GroupReadable", 0640, false, 022, 0640}, {"Private", 0600, false, 022, 0600},
    {"OpenToAll", 0666, false, 077, 0666},     {"Executable", 0754, false, 022, 0754},
    {"AnotherUsers", 0640, true, 022, 0640},   {"NewWithMask022", 0, false, 022, 0644},
    {"NewWithMask027", 0, false, 027, 0640},
};
INSTANTIATE_TEST_SUITE_P(OutputFileTest, ReplacedFileTest, ::testing::ValuesIn(kReplacedFileCases),
                         [](const ::testing::TestParamInfo<ReplacedFileCase>& testCase)
                         { return testCase.param.mName; });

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
  const ScopedEnvironment missingFolder({{"TMPDIR", missing}});
  const HostRun run = RunHost(Render("/dev/null"));
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  EXPECT_EQ(Lines(run.mErr),
            std::vector<std::string>{"vuno-host: error: cannot write /dev/null: cannot create a "
                                     "temporary file in TMPDIR (" +
                                     missing + ") (No such file or directory)"});
}

// What would keep a rename from putting an output in its place fails the command before the
// work, naming the file: the other output, already finished, is not put in place either.
TEST_F(OutputFileTest, WhatWouldKeepAnOutputFromItsPlaceIsFoundBeforeTheWork)
{
  const std::string keep = PathOf("keep.wav"), longName = PathOf(std::string(300, 's') + ".state");
  WriteText(keep, kOld);
  ASSERT_EQ(symlink(longName.c_str(), PathOf("long.lnk").c_str()), 0);
  ASSERT_EQ(mkdir(PathOf("folder.state").c_str(), 0777), 0);
  const std::vector<std::string> before = Listing();
  const struct
  {
    std::string mOut;
    std::string mState;
    std::string mMessage;
  } cases[] = {
      {keep, longName, "cannot write " + longName + ": File name too long"},
      {PathOf("long.lnk"), keep, "cannot write " + PathOf("long.lnk") + ": File name too long"},
      {keep, PathOf("folder.state"),
       "cannot write " + PathOf("folder.state") + ": it is a directory"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mMessage);
    const HostRun run = RunHost(Render(test.mOut, {"--save-state", test.mState}));
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: " + test.mMessage});
    EXPECT_TRUE(ReadText(keep) == kOld) << "keep.wav was replaced";
    EXPECT_EQ(Listing(), before);
  }
}

// In a sticky folder (as /tmp) only the folder's owner, the file's or a process that may act
// as any owner replaces a file: another user's is refused before the work, though it is open
// to all for writing.
TEST_F(OutputFileTest, AnotherUsersFileInAStickyFolderIsRefusedBeforeTheWork)
{
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::string why;
  const std::optional<ChildUser> user = UnprivilegedUser(why);
  if (!user) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(mFolder.c_str(), 0755), 0);
  const std::string sticky = PathOf("sticky"), out = sticky + "/out.wav",
                    state = sticky + "/other.state";
  ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  WriteText(state, kOld);
  ASSERT_EQ(chmod(state.c_str(), 0666), 0);

  const HostRun refused = RunHostAs(*user, Render(out, {"--save-state", state}));
  EXPECT_EQ(refused.mExitCode, 1) << refused.mErr;
  EXPECT_EQ(Lines(refused.mErr),
            std::vector<std::string>{"vuno-host: error: cannot write " + state +
                                     ": Operation not permitted (another user's file in the "
                                     "sticky folder " +
                                     sticky + ")"});
  EXPECT_TRUE(ReadText(state) == kOld) << "the state file was replaced";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sticky), {}), 1) << "OUT was made";

  // Its owner may.
  const HostRun owner = RunHost(Render(out, {"--save-state", state}));
  EXPECT_EQ(owner.mExitCode, 0) << owner.mErr;
  EXPECT_EQ(vunohost::ReadWholeFile(state, 1024).size(), 52u);
}

// A write that fails for a file-size limit or a full disk gives the system's reason, and the
// existing OUT stays as it was, with no temporary file beside it.
TEST_F(OutputFileTest, AFileSizeLimitOrAFullDiskFailsTheRenderWithNothingWritten)
{
  // About 1.1 MB of output.
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 3 * 48000));
  const std::string small = PathOf("small");
  ASSERT_EQ(mkdir(small.c_str(), 0777), 0);
  std::string skipped;
  const struct
  {
    const char* mName;
    bool mFullDisk;        // else a file-size limit of 1000 KiB, as `ulimit -f 1000`
    bool mIntoNode;        // OUT /dev/null, its temporary file in TMPDIR (the small disk)
    const char* mReason;   // for OUT in the folder
    std::string mFullText; // for OUT /dev/null: what is too small is named
  } cases[] = {
      {"a file-size limit", false, false, "File too large", ""},
      {"a full disk", true, false, "No space left on device", ""},
      {"a file-size limit, OUT a device", false, true, "",
       "cannot write a temporary file in TMPDIR (" + small + ") (File too large)"},
      {"a full TMPDIR, OUT a device", true, true, "",
       "cannot write a temporary file in TMPDIR (" + small + ") (No space left on device)"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    // A file system of 1 MiB of its own, where the process may mount one.
    struct Mount
    {
      explicit Mount(const std::string& path) : mPath(path)
      {
        mMounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
      }
      ~Mount()
      {
        if (mMounted) umount2(mPath.c_str(), MNT_DETACH);
      }
      std::string mPath;
      bool mMounted = false;
    };
    std::optional<Mount> disk;
    if (test.mFullDisk)
    {
      disk.emplace(small);
      if (!disk->mMounted)
      {
        skipped = std::string("no tmpfs to fill: ") + std::strerror(errno);
        continue;
      }
    }
    const std::string out =
        test.mIntoNode ? "/dev/null" : (test.mFullDisk ? small : mFolder) + "/out.wav";
    if (!test.mIntoNode) WriteText(out, kOld);
    const std::vector<std::string> before = Listing();
    const std::vector<std::string> beforeSmall = NamesIn(small);
    const bool fullDisk = test.mFullDisk;
    const ScopedEnvironment temporaries({{"TMPDIR", small}});
    HostProcess host(Render(out),
                     [fullDisk]
                     {
                       const rlimit limit = {1000 * 1024, 1000 * 1024};
                       if (!fullDisk) setrlimit(RLIMIT_FSIZE, &limit);
                     });
    const HostRun run = host.Wait();
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    const std::string reason = test.mIntoNode ? test.mFullText : test.mReason;
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: cannot write " + out +
                                                        ": " + reason + "; nothing was written"});
    if (!test.mIntoNode)
    {
      EXPECT_TRUE(ReadText(out) == kOld) << "OUT was replaced";
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(NamesIn(small), beforeSmall);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// Where a later output cannot be put in place and the earlier one cannot be put back either
// (every rename from the second on fails), the file the earlier one replaced is kept under its
// temporary name, which the message gives: a user's old contents are never removed.
TEST_F(OutputFileTest, AnUndoThatFailsKeepsTheReplacedFileAndNamesIt)
{
  const std::string out = PathOf("out.wav"), state = PathOf("state.bin");
  WriteText(out, "old out\n");
  WriteText(state, "old state\n");
  HostRun run;
  {
    const ScopedEnvironment failing(
        {{"LD_PRELOAD", FailingCallsPath()}, {"VUNO_TEST_RENAME_FAILS_FROM", "2"}});
    run = RunHost(Render(out, {"--save-state", state}));
  }
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  const std::vector<std::string> lines = Lines(run.mErr);
  ASSERT_EQ(lines.size(), 1u) << run.mErr;
  const std::regex kept("vuno-host: error: cannot write " + state +
                        ": Input/output error; what was written: " + out +
                        " in full \\(the file it replaced is kept as (" + mFolder +
                        "/\\.out\\.wav\\.vuno-\\w{6})\\)");
  std::smatch name;
  ASSERT_TRUE(std::regex_match(lines[0], name, kept)) << lines[0];
  EXPECT_EQ(ReadText(name[1].str()), "old out\n");
  EXPECT_EQ(ReadText(state), "old state\n");
  EXPECT_EQ(Listing().size(), 4u); // in.wav, out.wav, state.bin and the kept file
}

// Bytes bound for a device or a descriptor are copied there, not kept: only a file that
// replaces another is synced to disk first, and a failed sync fails that render alone.
TEST_F(OutputFileTest, OnlyAFileThatReplacesAnotherIsSyncedFirst)
{
  const std::string out = PathOf("out.wav");
  const struct
  {
    std::string mOut;
    int mExitCode;
    std::string mMessage; // "" for none
  } cases[] = {
      {out, 1,
       "vuno-host: error: cannot write " + out + ": Input/output error; nothing was written"},
      {"/dev/null", 0, ""},
      {"/dev/stdout", 0, ""},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mOut);
    HostRun run;
    {
      const ScopedEnvironment failing(
          {{"LD_PRELOAD", FailingCallsPath()}, {"VUNO_TEST_FSYNC_FAILS", "1"}});
      run = RunHost(Render(test.mOut));
    }
    EXPECT_EQ(run.mExitCode, test.mExitCode) << run.mErr;
    if (!test.mMessage.empty())
    {
      EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{test.mMessage});
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.wav"});
    if (test.mOut == "/dev/stdout")
    {
      EXPECT_GT(run.mOut.size(), 4800u * 2 * 4);
    }
  }
}

// In one process: the second of two outputs cannot be put in place at the commit (a folder
// came where its file was), and the first, already in place, is put back as it was: an
// existing file (its own inode again), a new one (gone again), a descriptor's regular file
// (cut back to its size and offset). Without the failure the commit puts both in place, the
// old files' other links keep the old contents, and no temporary file stays.
TEST_F(OutputFileTest, ACommitThatFailsPutsBackWhatItHadPutInPlace)
{
  const std::string temporaries = UseOwnTemporaryFolder();
  const std::string first = PathOf("first.txt"), second = PathOf("second.txt");
  const std::vector<uint8_t> fresh = {'n', 'e', 'w', '\n'};
  enum class First
  {
    kExistingFile,
    kNewFile,
    kDescriptorInAppendMode,
    kDescriptorAtTheEnd,
  };
  const struct
  {
    const char* mName;
    First mFirst;
  } cases[] = {
      {"an existing file", First::kExistingFile},
      {"a new file", First::kNewFile},
      {"a descriptor in append mode", First::kDescriptorInAppendMode},
      {"a descriptor at its file's end", First::kDescriptorAtTheEnd},
  };
  for (const auto& test : cases)
    for (const bool secondFails : {true, false})
    {
      SCOPED_TRACE(std::string(test.mName) + (secondFails ? ", the second fails" : ""));
      for (const std::string& path : {first, second, PathOf("first.link")})
        std::filesystem::remove(path);
      WriteText(second, kOld);
      int descriptor = -1;
      std::string firstPath = first;
      if (test.mFirst != First::kNewFile)
      {
        WriteText(first, kOld);
        ASSERT_EQ(link(first.c_str(), PathOf("first.link").c_str()), 0);
      }
      // In append mode from an offset short of the end, where a write does not go.
      const off_t offset =
          test.mFirst == First::kDescriptorInAppendMode ? 3 : off_t(sizeof(kOld) - 1);
      if (test.mFirst == First::kDescriptorInAppendMode ||
          test.mFirst == First::kDescriptorAtTheEnd)
      {
        const bool append = test.mFirst == First::kDescriptorInAppendMode;
        descriptor = open(first.c_str(), append ? O_WRONLY | O_APPEND : O_WRONLY);
        ASSERT_EQ(lseek(descriptor, offset, SEEK_SET), offset);
        firstPath = (append ? "/dev/fd/" : "/proc/self/fd/") + std::to_string(descriptor);
      }
      struct stat status = {};
      const bool existed = stat(first.c_str(), &status) == 0;
      const std::vector<std::string> before = Listing();
      {
        vunohost::PendingFile one(firstPath), two(second);
        vunohost::WriteBytes(one, fresh);
        vunohost::WriteBytes(two, fresh);
        if (secondFails)
        {
          ASSERT_EQ(unlink(second.c_str()), 0);
          ASSERT_EQ(mkdir(second.c_str(), 0777), 0);
          try
          {
            vunohost::PendingFile::CommitAll({&one, &two});
            ADD_FAILURE() << "the commit succeeded";
          }
          catch (const vunohost::HostError& error)
          {
            EXPECT_EQ(std::string(error.what()),
                      "cannot write " + second + ": it is a directory; nothing was written");
          }
        }
        else
          vunohost::PendingFile::CommitAll({&one, &two});
      }
      if (secondFails)
      {
        struct stat after = {};
        EXPECT_EQ(stat(first.c_str(), &after) == 0, existed);
        if (existed)
        {
          EXPECT_EQ(after.st_ino, status.st_ino);
          EXPECT_TRUE(ReadText(first) == kOld);
        }
        if (descriptor >= 0)
        {
          EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), offset);
        }
        EXPECT_EQ(Listing(), before); // second.txt a folder now
      }
      else
      {
        const std::string expected =
            descriptor >= 0 ? kOld + std::string("new\n") : std::string("new\n");
        EXPECT_EQ(ReadText(first), expected);
        EXPECT_EQ(ReadText(second), "new\n");
        if (test.mFirst != First::kNewFile)
        {
          EXPECT_EQ(ReadText(PathOf("first.link")), descriptor >= 0 ? expected : kOld);
        }
        std::vector<std::string> names = before;
        if (test.mFirst == First::kNewFile) names.push_back("first.txt");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Listing(), names);
      }
      if (descriptor >= 0) close(descriptor);
      EXPECT_TRUE(std::filesystem::is_empty(temporaries));
    }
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
    WriteAudioFile(PathOf("in.wav"), TestSignal(2, 48000));
    mTemporaries = UseOwnTemporaryFolder();
    const HostRun reference = RunHost(Render(PathOf("reference.wav")));
    ASSERT_EQ(reference.mExitCode, 0) << reference.mErr;
    mOutBytes = size_t(Status(PathOf("reference.wav")).st_size);
    ASSERT_EQ(unlink(PathOf("reference.wav").c_str()), 0);
  }
  // A complete temporary file of OUT's beside it, or OUT replaced.
  bool OutFinished(pid_t host) const
  {
    for (uint64_t size : FilesHeldIn(host, mFolder))
      if (size == mOutBytes) return true;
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
    if (test.mOutIsFifo)
    {
      outReader.emplace(outFifo);
      ASSERT_TRUE(outReader->Opened());
    }
    HostProcess host(Render(test.mOutIsFifo ? outFifo : out, {"--save-state", state}));
    // Rendered, and at the state's FIFO.
    ASSERT_TRUE(
        WaitUntil([&] { return test.mOutIsFifo ? outReader->Done() : OutFinished(host.Pid()); }));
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
  ASSERT_TRUE(reader->Opened());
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
