// Signals during a render, run as a process the way a shell starts it: one that the parent
// ignores (nohup, a background job of a script) stays ignored and the render completes; any
// other one whose default action ends the process stops it with nothing written and no
// temporary file left: an interruption or the CPU-time limit with exit code 1, a crash by the
// signal itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "HostTestSupport.h"
#include "SignalPending.h"
#include "WaitUntil.h"

namespace vuno_test
{

namespace
{
constexpr int kFrames = 4800;

class SignalTest : public ScratchFolderTest
{
};

// The render waits for its --load-state FIFO, which the test keeps open: the signal arrives
// while the command is under way (its handlers are installed before the state is read), and
// the render goes on once the test has written the state.
TEST_F(SignalTest, ASignalIgnoredAtStartStaysIgnoredTheOthersStopTheRender)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, kFrames));
  const HostRun saved = RunHost({"render", PathOf("in.wav"), PathOf("plain.wav"), "--attack", "6",
                                 "--save-state", PathOf("state.bin"), "--module", ModulePath()});
  ASSERT_EQ(saved.mExitCode, 0) << saved.mErr;
  const std::vector<uint8_t> state = vunohost::ReadWholeFile(PathOf("state.bin"), 1024);
  const vunohost::AudioData plain = vunohost::ReadAudioFile(PathOf("plain.wav"));
  ASSERT_EQ(mkfifo(PathOf("state.fifo").c_str(), 0600), 0);
  const std::vector<std::string> before = Listing();

  const struct
  {
    int mIgnored; // 0: none
    int mSent;
    const char* mSentName;
    bool mCompletes;
  } cases[] = {
      {SIGHUP, SIGHUP, "SIGHUP", true},       {SIGINT, SIGINT, "SIGINT", true},
      {SIGTERM, SIGTERM, "SIGTERM", true},    {SIGQUIT, SIGQUIT, "SIGQUIT", true},
      {SIGPIPE, SIGPIPE, "SIGPIPE", true},    {SIGUSR1, SIGUSR1, "SIGUSR1", true},
      {SIGALRM, SIGALRM, "SIGALRM", true},    {SIGXCPU, SIGXCPU, "SIGXCPU", true},
      {SIGRTMIN, SIGRTMIN, "SIGRTMIN", true}, {SIGHUP, SIGINT, "SIGINT", false},
      {0, SIGHUP, "SIGHUP", false},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(std::string(test.mSentName) + (test.mCompletes ? " ignored" : " caught"));
    const int ignored = test.mIgnored;
    HostProcess host({"render", PathOf("in.wav"), PathOf("out.wav"), "--load-state",
                      PathOf("state.fifo"), "--save-state", PathOf("saved.bin"), "--module",
                      ModulePath()},
                     [ignored]
                     {
                       if (ignored != 0) signal(ignored, SIG_IGN);
                     });
    // A writer's open succeeds once the host has opened the FIFO to read it.
    int fifo = -1;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
          fifo = open(PathOf("state.fifo").c_str(), O_WRONLY | O_NONBLOCK);
          return fifo >= 0;
        }))
        << "the host did not open its --load-state FIFO";
    ASSERT_EQ(kill(host.Pid(), test.mSent), 0);
    EXPECT_TRUE(WaitUntil([&] { return !SignalPending(host.Pid(), test.mSent); }));
    // A host that took the signal has left the FIFO: the write then fails (EPIPE, with SIGPIPE
    // held off for this thread), and must not end the test.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = write(fifo, state.data(), state.size());
    const int writeError = errno;
    close(fifo);
    const timespec now{0, 0};
    if (written < 0 && writeError == EPIPE) sigtimedwait(&pipeSignal, nullptr, &now); // taken
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (test.mCompletes)
    {
      EXPECT_EQ(written, ssize_t(state.size()));
    }

    const HostRun run = host.Wait();
    if (test.mCompletes)
    {
      ASSERT_EQ(run.mExitCode, 0) << run.mErr;
      EXPECT_EQ(run.mErr.find("error"), std::string::npos) << run.mErr;
      EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).mChannels, plain.mChannels);
      EXPECT_EQ(vunohost::ReadWholeFile(PathOf("saved.bin"), 1024), state);
      ASSERT_EQ(unlink(PathOf("out.wav").c_str()), 0);
      ASSERT_EQ(unlink(PathOf("saved.bin").c_str()), 0);
    }
    else
    {
      EXPECT_EQ(run.mExitCode, 1) << run.mErr;
      EXPECT_EQ(Lines(run.mErr),
                std::vector<std::string>{"vuno-host: error: interrupted by " +
                                         std::string(test.mSentName) + "; nothing was written"});
    }
    EXPECT_EQ(Listing(), before);
  }
}

// Whether the host has taken every byte of its input pipe and waits for more (in a read, or a
// poll where it reads without blocking).
bool WaitsForInput(pid_t host, int pipeWriteEnd)
{
  int unread = -1;
  if (ioctl(pipeWriteEnd, FIONREAD, &unread) != 0 || unread != 0) return false;
  std::ifstream channel("/proc/" + std::to_string(host) + "/wchan");
  const std::string waitsIn((std::istreambuf_iterator<char>(channel)),
                            std::istreambuf_iterator<char>());
  return waitsIn.find("pipe_read") != std::string::npos ||
         waitsIn.find("poll") != std::string::npos;
}

// IN comes through a pipe that the test holds open after its first part: the host has made its
// outputs (their temporary files) and rendered what came, and waits for more when the signal
// arrives. Every signal whose default action ends a process is caught; none leaves a file.
TEST_F(SignalTest, EverySignalThatWouldEndTheProcessLeavesNoTemporaryFile)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4 * 48000));
  const std::vector<uint8_t> in = vunohost::ReadWholeFile(PathOf("in.wav"), 1 << 22);
  // The header and blocks enough for the host to have made its outputs and rendered some; a
  // pipe made large enough takes them at once.
  const size_t kFirstPart = 200000;
  ASSERT_GT(in.size(), kFirstPart);
  const std::vector<std::string> before = Listing();
  // A sanitizer's report would take the place of the crash's own end: left to the signal.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer ? sanitizer : "";
  setenv("ASAN_OPTIONS", (options + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0").c_str(), 1);

  const std::string interrupted = "vuno-host: error: interrupted by ";
  // The host waits inside the decoder's read, before any output is put in place.
  const std::string crashed = "vuno-host: error: crashed with ";
  const struct
  {
    int mSent;
    std::string mLine; // the one line on stderr
    bool mCrash;       // it ends by the signal; else with exit code 1
  } cases[] = {
      {SIGUSR1, interrupted + "SIGUSR1; nothing was written", false},
      {SIGUSR2, interrupted + "SIGUSR2; nothing was written", false},
      {SIGALRM, interrupted + "SIGALRM; nothing was written", false},
      {SIGVTALRM, interrupted + "SIGVTALRM; nothing was written", false},
      {SIGPROF, interrupted + "SIGPROF; nothing was written", false},
      {SIGIO, interrupted + "SIGIO; nothing was written", false},
      {SIGSTKFLT, interrupted + "SIGSTKFLT; nothing was written", false},
      {SIGPWR, interrupted + "SIGPWR; nothing was written", false},
      // Named as kill -l names them, from the nearer end.
      {SIGRTMIN, interrupted + "SIGRTMIN; nothing was written", false},
      {SIGRTMIN + 3, interrupted + "SIGRTMIN+3; nothing was written", false},
      {SIGRTMAX - 2, interrupted + "SIGRTMAX-2; nothing was written", false},
      {SIGRTMAX, interrupted + "SIGRTMAX; nothing was written", false},
      {SIGTERM, interrupted + "SIGTERM; nothing was written", false},
      {SIGXCPU, "vuno-host: error: CPU time limit exceeded; nothing was written", false},
      {SIGSEGV, crashed + "SIGSEGV; nothing was written", true},
      {SIGBUS, crashed + "SIGBUS; nothing was written", true},
      {SIGABRT, crashed + "SIGABRT; nothing was written", true},
      {SIGFPE, crashed + "SIGFPE; nothing was written", true},
      {SIGILL, crashed + "SIGILL; nothing was written", true},
      {SIGTRAP, crashed + "SIGTRAP; nothing was written", true},
      {SIGSYS, crashed + "SIGSYS; nothing was written", true},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mLine);
    int feed[2];
    ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
    ASSERT_GE(fcntl(feed[1], F_SETPIPE_SZ, int(kFirstPart)), int(kFirstPart));
    ASSERT_EQ(write(feed[1], in.data(), kFirstPart), ssize_t(kFirstPart));
    HostProcess host(
        {"render", "/dev/stdin", PathOf("out.wav"), "--save-state", PathOf("saved.bin"), "--module",
         ModulePath()},
        []
        {
          const rlimit noCore = {0, 0}; // a crash leaves no core file behind
          setrlimit(RLIMIT_CORE, &noCore);
        },
        feed[0]);
    close(feed[0]);
    const bool waits = WaitUntil([&] { return WaitsForInput(host.Pid(), feed[1]); });
    if (waits)
    {
      EXPECT_EQ(kill(host.Pid(), test.mSent), 0);
    }
    const HostRun run = host.Wait();
    close(feed[1]);
    ASSERT_TRUE(waits) << "the host did not wait for the rest of its input: " << run.mErr;
    EXPECT_EQ(run.mExitCode, test.mCrash ? 128 + test.mSent : 1) << run.mErr;
    EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{test.mLine});
    EXPECT_EQ(Listing(), before);
  }
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  if (!sanitizer) unsetenv("ASAN_OPTIONS");
}
} // namespace

} // namespace vuno_test
