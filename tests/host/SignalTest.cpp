// Signals during a render, run as a process the way a shell starts it: one that the parent
// ignores (nohup, a background job of a script) stays ignored and the render completes; any
// other one stops it with nothing written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  vunohost::WriteAudioFile(PathOf("in.wav"), TestSignal(2, kFrames));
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
      {SIGHUP, SIGHUP, "SIGHUP", true},    {SIGINT, SIGINT, "SIGINT", true},
      {SIGTERM, SIGTERM, "SIGTERM", true}, {SIGQUIT, SIGQUIT, "SIGQUIT", true},
      {SIGPIPE, SIGPIPE, "SIGPIPE", true}, {SIGHUP, SIGINT, "SIGINT", false},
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
} // namespace

} // namespace vuno_test
