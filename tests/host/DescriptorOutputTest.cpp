// vuno-host writing into descriptors the shell gave it (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
// the finished file goes through the descriptor from its offset, as `cat` writes, and the file
// behind it is never replaced; one that cannot take it is refused before the work; a signal
// ends a wait for a reader that does not read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "HostTestSupport.h"
#include "WaitUntil.h"

namespace vuno_test
{

namespace
{
class DescriptorOutputTest : public ScratchFolderTest
{
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4800));
    const HostRun run =
        RunHost(Render(PathOf("reference.wav"), {"--save-state", PathOf("ref.bin")}));
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    mReference = vunohost::ReadAudioFile(PathOf("reference.wav"));
    mReferenceBytes = size_t(std::filesystem::file_size(PathOf("reference.wav")));
    mReferenceState = ReadAll(PathOf("ref.bin"));
    mTemporaries = UseOwnTemporaryFolder();
  }

  std::vector<std::string> Render(const std::string& out, std::vector<std::string> more = {})
  {
    std::vector<std::string> arguments = {"render", PathOf("in.wav"), out, "--attack", "6"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"--module", ModulePath()});
    return arguments;
  }
  // The host with `out` as its standard output and, where given, `three` as descriptor 3.
  static std::unique_ptr<HostProcess> Start(const std::vector<std::string>& arguments, int out,
                                            int three = -1)
  {
    return std::make_unique<HostProcess>(arguments,
                                         [out, three]
                                         {
                                           dup2(out, STDOUT_FILENO);
                                           if (three >= 0) dup2(three, 3);
                                         });
  }
  static std::string ReadAll(const std::string& path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // What a descriptor holds from `offset` on (a file), or what comes until its writers close
  // (a pipe or socket).
  static std::string ReadDescriptor(int descriptor, off_t offset = -1)
  {
    std::string bytes;
    char buffer[1 << 16];
    for (;;)
    {
      const ssize_t got = offset < 0 ? read(descriptor, buffer, sizeof(buffer))
                                     : pread(descriptor, buffer, sizeof(buffer), offset);
      if (got <= 0) return bytes;
      bytes.append(buffer, size_t(got));
      if (offset >= 0) offset += got;
    }
  }
  // The WAV file within `bytes` from `start`, as audio.
  vunohost::AudioData AudioIn(const std::string& bytes, size_t start)
  {
    const std::string path = PathOf("received.wav");
    std::ofstream(path, std::ios::binary) << bytes.substr(start, mReferenceBytes);
    vunohost::AudioData audio = vunohost::ReadAudioFile(path);
    unlink(path.c_str());
    return audio;
  }

  vunohost::AudioData mReference;
  size_t mReferenceBytes = 0;
  std::string mReferenceState;
  std::string mTemporaries;
};

enum class Behind
{
  kFileInAppendMode, // >> log.txt
  kFileAfterAHeader, // { echo HEADER; vuno-host ...; echo TRAILER; } > log.txt
  kDeletedFile,
  kPipe,
  kSocket,
};

TEST_F(DescriptorOutputTest, TheFinishedFileGoesThroughTheDescriptorFromItsOffset)
{
  const std::string log = PathOf("log.txt");
  const struct
  {
    const char* mName;
    Behind mBehind;
    const char* mOut;
    std::string mBefore; // in the file before the render, or written through it
    std::string mAfter;  // written through it after the render
  } cases[] = {
      {"appended to a log", Behind::kFileInAppendMode, "/dev/stdout", "OLD\n", ""},
      {"between a header and a trailer", Behind::kFileAfterAHeader, "/dev/fd/1", "HEADER\n",
       "TRAILER\n"},
      {"a file already deleted", Behind::kDeletedFile, "/proc/self/fd/1", "", ""},
      {"a pipe", Behind::kPipe, "/proc/thread-self/fd/1", "", ""},
      {"a socket", Behind::kSocket, "/dev/stdout", "", ""},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    unlink(log.c_str());
    int out = -1, reader = -1;
    switch (test.mBehind)
    {
    case Behind::kFileInAppendMode:
      std::ofstream(log, std::ios::binary) << test.mBefore;
      out = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      break;
    case Behind::kFileAfterAHeader:
      out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_EQ(write(out, test.mBefore.data(), test.mBefore.size()), ssize_t(test.mBefore.size()));
      break;
    case Behind::kDeletedFile:
      out = open(log.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_EQ(unlink(log.c_str()), 0);
      break;
    case Behind::kPipe:
    case Behind::kSocket:
    {
      int ends[2];
      ASSERT_EQ(test.mBehind == Behind::kPipe
                    ? pipe2(ends, O_CLOEXEC)
                    : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends),
                0);
      reader = ends[0];
      out = ends[1];
      break;
    }
    }
    ASSERT_GE(out, 0);
    int stateEnds[2];
    ASSERT_EQ(pipe2(stateEnds, O_CLOEXEC), 0);
    const std::vector<std::string> before = Listing();

    const HostRun run =
        Start(Render(test.mOut, {"--save-state", "/dev/fd/3"}), out, stateEnds[1])->Wait();
    ASSERT_EQ(write(out, test.mAfter.data(), test.mAfter.size()), ssize_t(test.mAfter.size()));
    close(stateEnds[1]);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    std::string received;
    if (test.mBehind == Behind::kDeletedFile) received = ReadDescriptor(out, 0);
    close(out);
    if (reader >= 0)
    {
      received = ReadDescriptor(reader);
      close(reader);
    }
    else if (test.mBehind != Behind::kDeletedFile)
      received = ReadAll(log);
    EXPECT_EQ(ReadDescriptor(stateEnds[0]), mReferenceState);
    close(stateEnds[0]);

    ASSERT_EQ(received.size(), test.mBefore.size() + mReferenceBytes + test.mAfter.size());
    EXPECT_EQ(received.substr(0, test.mBefore.size()), test.mBefore);
    EXPECT_EQ(received.substr(test.mBefore.size() + mReferenceBytes), test.mAfter);
    EXPECT_EQ(AudioIn(received, test.mBefore.size()).mChannels, mReference.mChannels);
    EXPECT_EQ(Listing(), before); // no file made beside it, "log.txt (deleted)" neither
    EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
  }
}

TEST_F(DescriptorOutputTest, ADescriptorThatCannotTakeTheFileIsRefusedBeforeTheWork)
{
  const std::string file = PathOf("file.txt");
  std::ofstream(file) << "OLD\n";
  const int readOnly = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::vector<std::string> before = Listing();
  const struct
  {
    const char* mOut;
    int mStdout;
    std::string mMessage;
  } cases[] = {
      {"/dev/fd/60", null, "cannot write /dev/fd/60: vuno-host was given no descriptor 60"},
      // Descriptors the host opened itself (IN's first of all) are no output either.
      {"/dev/fd/3", null, "cannot write /dev/fd/3: vuno-host was given no descriptor 3"},
      {"/dev/stdout", -1, "cannot write /dev/stdout: vuno-host was given no descriptor 1"},
      {"/proc/self/fd/1", -1, "cannot write /proc/self/fd/1: vuno-host was given no descriptor 1"},
      {"/dev/stdout", readOnly, "cannot write /dev/stdout: descriptor 1 is not open for writing"},
      {"/proc/self/fd/1", readOnly,
       "cannot write /proc/self/fd/1: descriptor 1 is not open for writing"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mOut);
    // Descriptor 3 is not given (the test's own runner may pass one on): IN's takes it.
    const int out = test.mStdout;
    const HostRun run = HostProcess(Render(test.mOut),
                                    [out]
                                    {
                                      if (out >= 0)
                                        dup2(out, STDOUT_FILENO);
                                      else
                                        close(STDOUT_FILENO);
                                      close(3);
                                    })
                            .Wait();
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    // The one line, and no summary: the render did not start.
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: " + test.mMessage});
    EXPECT_EQ(ReadAll(file), "OLD\n");
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
  }
  close(readOnly);
  close(null);
}

// Another process's descriptor of a deleted file is reached through the kernel's link: the
// file is written into from its start (emptied first, as a shell's redirection would), and
// no file is made from the link's text ("del.wav (deleted)").
TEST_F(DescriptorOutputTest, AnotherProcesssDescriptorOfADeletedFileIsWrittenIntoAsItIs)
{
  const std::string deleted = PathOf("del.wav");
  const int held = open(deleted.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(unlink(deleted.c_str()), 0);
  const std::string longer(mReferenceBytes + 1000, 'x');
  ASSERT_EQ(write(held, longer.data(), longer.size()), ssize_t(longer.size()));
  const std::vector<std::string> before = Listing();
  const HostRun run =
      RunHost(Render("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(held)));
  EXPECT_EQ(run.mExitCode, 0) << run.mErr;
  EXPECT_EQ(Listing(), before);
  EXPECT_TRUE(ReadDescriptor(held, 0) == ReadAll(PathOf("reference.wav")));
  EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
  close(held);
}

TEST_F(DescriptorOutputTest, ASignalEndsTheWaitForAReaderThatDoesNotRead)
{
  // More than a pipe or a socket holds.
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4 * 48000));
  const HostRun reference = RunHost(Render(PathOf("reference.wav")));
  ASSERT_EQ(reference.mExitCode, 0) << reference.mErr;
  const size_t bytes = size_t(std::filesystem::file_size(PathOf("reference.wav")));
  const std::vector<std::string> before = Listing();
  for (const bool socket : {false, true})
  {
    SCOPED_TRACE(socket ? "a socket" : "a pipe");
    int ends[2];
    ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                     : pipe2(ends, O_CLOEXEC),
              0);
    const std::unique_ptr<HostProcess> host = Start(Render("/dev/stdout"), ends[1]);
    close(ends[1]);
    // The render is done and the feeding has begun; the test reads none of it.
    int queued = 0;
    ASSERT_TRUE(WaitUntil([&] { return ioctl(ends[0], FIONREAD, &queued) == 0 && queued > 0; }));
    ASSERT_EQ(kill(host->Pid(), SIGTERM), 0);
    const bool ended = EndsWithin(host->Pid(), std::chrono::seconds(5));
    EXPECT_TRUE(ended) << "still writing 5 s after SIGTERM";
    const HostRun run = host->Wait();
    close(ends[0]);
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    const std::vector<std::string> lines = Lines(run.mErr);
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    std::smatch match;
    const std::regex expected("vuno-host: error: interrupted by SIGTERM while writing /dev/stdout; "
                              "what was written: ([0-9]+) of " +
                              std::to_string(bytes) + " bytes into /dev/stdout");
    ASSERT_TRUE(std::regex_match(lines[0], match, expected)) << lines[0];
    EXPECT_GE(std::stoul(match[1]), size_t(queued));
    EXPECT_LT(std::stoul(match[1]), bytes);
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(std::filesystem::is_empty(mTemporaries));
  }
}

} // namespace
} // namespace vuno_test
