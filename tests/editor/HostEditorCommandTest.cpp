// The stand-in host's editor command, run as a program on a private Xvfb display: the
// screenshot is exactly the plug-in's view (its size follows the DPI, the draw scale and a
// restored geometry), and failures end with one line and the documented exit code.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "BackgroundCheck.h"
#include "SignalPending.h"
#include "XConnectionRelay.h"
#include "XvfbDisplay.h"

// X11 last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace
{

// The names in the test's folder: a host that ended leaves stderr.txt alone.
std::vector<std::string> NamesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

struct HostRun
{
  int mExitCode = -1;
  std::string mErrors; // stderr
};

class HostEditorCommand : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sXvfb = new vuno_test::XvfbDisplay(); }
  static void TearDownTestSuite()
  {
    delete sXvfb;
    sXvfb = nullptr;
  }
  void SetUp() override
  {
    if (!sXvfb->Available()) GTEST_SKIP() << sXvfb->Reason();
    mDirectory = ::testing::TempDir() + "vuno-editor-command-" + std::to_string(getpid());
    std::system(("mkdir -p '" + mDirectory + "'").c_str());
  }
  void TearDown() override
  {
    if (!mDirectory.empty()) std::system(("rm -rf '" + mDirectory + "'").c_str());
  }

  std::string PathOf(const std::string& name) const { return mDirectory + "/" + name; }

  HostRun Host(const std::string& arguments, const std::string& environment = "") const
  {
    return Finished(std::system(HostCommand(arguments, environment).c_str()));
  }

  // The host started in the background; Finished(WaitFor(pid)) collects it.
  pid_t StartHost(const std::string& arguments, const std::string& environment = "") const
  {
    const std::string command = HostCommand(arguments, environment);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
      return -1;
    return pid;
  }
  static int WaitFor(pid_t pid)
  {
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
  }

  HostRun Finished(int status) const
  {
    HostRun run;
    run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(PathOf("stderr.txt"));
    run.mErrors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  }

  std::string HostCommand(const std::string& arguments, const std::string& environment) const
  {
    // In a sanitizer build the child's leak check is off: the OpenGL driver keeps memory for
    // the process that cannot be told apart once it is unloaded (the host's own leaks are
    // the host tests' to find).
    return "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + environment +
           " '" VUNO_HOST_PATH "' editor " + arguments + " >/dev/null 2>'" + PathOf("stderr.txt") +
           "'";
  }

  // Width and height of a written PNG, and its pixels as 0xRRGGBB.
  static std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height)
  {
    int channels = 0;
    std::vector<uint32_t> pixels;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (file.empty()) return pixels;
    stbi_uc* rgb =
        stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 3);
    if (!rgb) return pixels;
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    stbi_image_free(rgb);
    return pixels;
  }

  static vuno_test::XvfbDisplay* sXvfb;
  std::string mDirectory;
};

vuno_test::XvfbDisplay* HostEditorCommand::sXvfb = nullptr;

TEST_F(HostEditorCommand, TheScreenshotIsTheViewAtItsSize)
{
  const struct
  {
    const char* mArguments;
    const char* mEnvironment;
    int mWidth;
    int mHeight;
    float mScale; // window pixels per logical pixel
  } cases[] = {
      {"", "", 194, 527, 1.0f},
      {"--dpi 96", "", 194, 527, 1.0f},
      {"--dpi 144", "", 291, 790, 1.5f},
      {"--dpi 192", "", 388, 1054, 2.0f},
      {"--dpi 144 --no-dpi-function", "", 194, 527, 1.0f},
      {"--scale 2", "", 388, 1054, 2.0f},
      {"--scale 5", "", 388, 1054, 2.0f},  // limited to the range
      {"--scale 0.25", "", 97, 263, 0.5f}, // likewise
      {"--scale 1.5 --dpi 144", "", 436, 1185, 2.25f},
      // Larger than the 1600 x 1200 screen: taller, then wider and taller.
      {"--scale 2 --dpi 192", "", 776, 2108, 4.0f},
      {"--dpi 864", "", 1746, 4743, 9.0f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mArguments);
    const std::string png = PathOf("view.png");
    std::remove(png.c_str());
    const HostRun run =
        Host(std::string(c.mArguments) + " --screenshot '" + png + "'", c.mEnvironment);
    EXPECT_EQ(run.mExitCode, 0);
    EXPECT_EQ(run.mErrors, ""); // closed cleanly: no warning about a module left loaded
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPng(png, width, height);
    ASSERT_FALSE(pixels.empty()) << "no screenshot";
    EXPECT_EQ(width, c.mWidth);
    EXPECT_EQ(height, c.mHeight);
    if (c.mScale == std::floor(c.mScale)) // whole scales: every pixel lies on one stored texel
    {
      const vuno_test::BackgroundComparison comparison =
          vuno_test::CompareWithBackground(pixels, width, height, c.mScale);
      EXPECT_GT(comparison.mCompared, width * height / 2);
      EXPECT_EQ(comparison.mMismatched, 0) << "of " << comparison.mCompared;
    }
  }
}

TEST_F(HostEditorCommand, ARestoredGeometryOpensTheEditorAtIt)
{
  std::vector<uint8_t> state(52, 0);
  const int32_t width = 300, height = 600;
  const float scale = 1.5f;
  std::memcpy(&state[0], &width, 4);
  std::memcpy(&state[4], &height, 4);
  std::memcpy(&state[8], &scale, 4);
  const double bypass = 1.0;
  std::memcpy(&state[36], &bypass, 8);
  const std::string file = PathOf("state.bin");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(state.data()), 52);
  const std::string png = PathOf("restored.png");
  const HostRun run = Host("--load-state '" + file + "' --screenshot '" + png + "'");
  EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
  int w = 0, h = 0;
  ASSERT_FALSE(ReadPng(png, w, h).empty());
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 900);
}

// A --load-state file that is no stored state (here the PNG of another screenshot) opens the
// editor as the plug-in reads it, with the warning that render and state show give for it.
TEST_F(HostEditorCommand, AFileThatIsNoStateIsRestoredWithAWarning)
{
  const std::string png = PathOf("first.png");
  ASSERT_EQ(Host("--screenshot '" + png + "'").mExitCode, 0);
  std::ifstream file(png, std::ios::binary | std::ios::ate);
  const long long bytes = static_cast<long long>(file.tellg());
  ASSERT_GT(bytes, 52);
  const HostRun run =
      Host("--load-state '" + png + "' --screenshot '" + PathOf("second.png") + "'");
  EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
  EXPECT_EQ(run.mErrors, "vuno-host: warning: " + png + " holds " + std::to_string(bytes) +
                             " bytes, not 52; the bytes after 52 are ignored\n");
}

// A screenshot ended while the host reads back the view's pixels, by Ctrl-C, by a crash (as the
// GL library's when the X server dies) or by a display that goes away: one line, and neither
// the PNG nor its temporary file is left; exit code 1, or the crash's own end. The relay acts
// in the middle of the host's read-back (the reply to its GetImage request).
TEST_F(HostEditorCommand, AScreenshotEndedDuringItsReadBackLeavesNoFile)
{
  constexpr size_t kReadBackBytes = 1 << 20; // far more than any other reply the host gets
  const struct
  {
    const char* mName;
    int mSignal; // sent to the host; 0: the display is lost
    const char* mMessage;
  } cases[] = {
      {"SIGINT", SIGINT, "vuno-host: error: interrupted by SIGINT; nothing was written\n"},
      {"SIGSEGV", SIGSEGV, "vuno-host: error: crashed with SIGSEGV; nothing was written\n"},
      {"display lost", 0, "vuno-host: error: lost the connection to the X display :"},
  };
  // A crash leaves no core file in the test's folder.
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  const rlimit noCore = {0, core.rlim_max};
  setrlimit(RLIMIT_CORE, &noCore);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    std::remove(PathOf("big.png").c_str());
    std::atomic<bool> acted{false};
    std::unique_ptr<vuno_test::XConnectionRelay> relay;
    relay = std::make_unique<vuno_test::XConnectionRelay>(
        sXvfb->Name(), kReadBackBytes,
        [&](pid_t host)
        {
          if (c.mSignal != 0)
          {
            kill(host, c.mSignal);
            vuno_test::WaitUntil([&] { return !vuno_test::SignalPending(host, c.mSignal); });
          }
          else
            relay->Cut();
          acted = true;
        });
    ASSERT_TRUE(relay->Available()) << "no display number for the relay";
    // 776 x 2108 pixels: 6.5 MB read back. A sanitizer's report would take the place of the
    // crash's own end.
    const pid_t host =
        StartHost("--scale 2 --dpi 192 --screenshot '" + PathOf("big.png") + "'",
                  "DISPLAY=" + relay->Name() +
                      " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0:handle_segv=0\"");
    ASSERT_GT(host, 0);
    const int status = WaitFor(host);
    const HostRun run = Finished(status);
    relay.reset();
    EXPECT_TRUE(acted) << "the host read back no screenshot: " << run.mErrors;
    if (c.mSignal == SIGSEGV) // ended by the signal, or the shell's report of that
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
                  run.mExitCode == 128 + SIGSEGV)
          << run.mExitCode << ": " << run.mErrors;
    else
      EXPECT_EQ(run.mExitCode, 1) << run.mErrors;
    // One line of the host's; the shell that started it may report the crash after it.
    const std::string shellReport = "Segmentation fault\n";
    std::string errors = run.mErrors;
    if (c.mSignal == SIGSEGV && errors.size() > shellReport.size() &&
        errors.compare(errors.size() - shellReport.size(), shellReport.size(), shellReport) == 0)
      errors.resize(errors.size() - shellReport.size());
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << run.mErrors;
    EXPECT_EQ(errors.rfind(c.mMessage, 0), 0u) << run.mErrors;
    EXPECT_EQ(NamesIn(mDirectory), std::vector<std::string>{"stderr.txt"});
  }
  setrlimit(RLIMIT_CORE, &core);
}

TEST_F(HostEditorCommand, FailuresEndWithOneLineAndTheirExitCode)
{
  const std::string state = PathOf("state.bin");
  std::ofstream(state, std::ios::binary) << std::string(52, '\0');
  const struct
  {
    std::string mArguments;
    const char* mEnvironment;
    int mExitCode;
  } cases[] = {
      {"--set Nothing=1 --screenshot x.png", "", 2},
      {"--set Attack=99 --screenshot x.png", "", 2},
      {"--set Attack --screenshot x.png", "", 2},
      {"--dpi 0 --screenshot x.png", "", 2},
      {"--scale -1 --screenshot x.png", "", 2},
      {"--scale nan --screenshot x.png", "", 2},
      {"--no-such-option", "", 2},
      {"--load-state /nonexistent/state.bin --screenshot x.png", "", 1},
      {"--module /nonexistent/VUNO.aaxplugin --screenshot x.png", "", 1},
      {"--screenshot x.png", "DISPLAY=:9999", 1},
      {"--screenshot /nonexistent/dir/x.png", "", 1},
      {"--load-state '" + state + "' --screenshot '" + state + "'", "", 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mArguments);
    const HostRun run = Host(c.mArguments, c.mEnvironment);
    EXPECT_EQ(run.mExitCode, c.mExitCode) << run.mErrors;
    ASSERT_FALSE(run.mErrors.empty());
    EXPECT_EQ(run.mErrors.find('\n'), run.mErrors.size() - 1) << run.mErrors; // one line
    EXPECT_EQ(run.mErrors.rfind("vuno-host: error: ", 0), 0u) << run.mErrors;
  }
  std::ifstream stored(state, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>()),
            std::string(52, '\0')); // the state file was not overwritten
}

// The host's window on a display, once the editor's view is in it; 0 when none came within
// the time. Errors of the test's own connection (a window going away meanwhile) are ignored.
Window WaitForEditorWindow(Display* display)
{
  const auto ignore = [](Display*, XErrorEvent*) { return 0; };
  XErrorHandler previous = XSetErrorHandler(ignore);
  Window found = 0;
  const auto findHostWindow = [&]
  {
    Window root = 0, parent = 0, *windows = nullptr, *children = nullptr;
    unsigned count = 0, childCount = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &windows, &count))
      for (unsigned i = 0; i < count && !found; ++i)
      {
        char* name = nullptr;
        const bool isHost =
            XFetchName(display, windows[i], &name) && name && std::string(name) == "VUNO";
        if (name) XFree(name);
        if (isHost && XQueryTree(display, windows[i], &root, &parent, &children, &childCount) &&
            childCount > 0)
          found = windows[i];
        if (children) XFree(children);
        children = nullptr;
      }
    if (windows) XFree(windows);
    return found != 0;
  };
  vuno_test::WaitUntil(findHostWindow);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

// What goes wrong on the display while the editor runs: its window destroyed by another client
// (the host's and the view's next requests fail), or the X server gone. Either ends the host
// with one line and exit code 1, never with Xlib's own report.
TEST_F(HostEditorCommand, DisplayFailuresEndWithOneLine)
{
  const struct
  {
    const char* mName;
    bool mOwnServer; // the case stops the server: one of its own
    std::function<void(Display*, Window)> mBreak;
  } cases[] = {
      {"window destroyed", false,
       [](Display* display, Window window)
       {
         XDestroyWindow(display, window);
         XSync(display, False);
       }},
      {"server gone", true, [](Display*, Window) {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    std::unique_ptr<vuno_test::XvfbDisplay> own;
    std::string name = sXvfb->Name();
    if (c.mOwnServer)
    {
      own = std::make_unique<vuno_test::XvfbDisplay>(); // points DISPLAY at itself
      setenv("DISPLAY", sXvfb->Name().c_str(), 1);
      ASSERT_TRUE(own->Available()) << own->Reason();
      name = own->Name();
    }
    const pid_t host = StartHost("", "DISPLAY=" + name);
    ASSERT_GT(host, 0);
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    const Window window = WaitForEditorWindow(display);
    if (window) c.mBreak(display, window);
    XCloseDisplay(display);
    own.reset(); // stops that server
    if (!window) kill(host, SIGTERM);
    const HostRun run = Finished(WaitFor(host));
    ASSERT_NE(window, 0u) << "the editor's window did not appear";
    EXPECT_EQ(run.mExitCode, 1) << run.mErrors;
    ASSERT_FALSE(run.mErrors.empty());
    EXPECT_EQ(run.mErrors.find('\n'), run.mErrors.size() - 1) << run.mErrors; // one line
    EXPECT_EQ(run.mErrors.rfind("vuno-host: error: ", 0), 0u) << run.mErrors;
    EXPECT_NE(run.mErrors.find("X display"), std::string::npos) << run.mErrors;
  }
}

} // namespace

namespace
{
// A signal while the X library waits for a display that took the connection and never answers:
// the screenshot's file is made before the connection, and the command still ends at once,
// with one line, exit code 1, and no file left.
TEST_F(HostEditorCommand, ASignalWhileTheDisplayDoesNotAnswerEndsTheCommand)
{
  std::string name;
  const int listener = vuno_test::ListenAsDisplay(name);
  ASSERT_GE(listener, 0) << "no display number for the silent display";
  const pid_t shell = StartHost("--screenshot '" + PathOf("shot.png") + "'", "DISPLAY=" + name);
  ASSERT_GT(shell, 0);
  pollfd connecting{listener, POLLIN, 0};
  ASSERT_EQ(poll(&connecting, 1, 10000), 1) << "the host did not connect";
  const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(client, 0);
  // Its set-up request has come: it waits for the answer.
  char request[12];
  ASSERT_EQ(recv(client, request, sizeof(request), MSG_WAITALL), ssize_t(sizeof(request)));
  ucred peer{};
  socklen_t length = sizeof(peer);
  ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length), 0);
  ASSERT_EQ(kill(peer.pid, SIGTERM), 0);

  int status = -1;
  const bool ended =
      vuno_test::WaitUntil([&] { return waitpid(shell, &status, WNOHANG) == shell; });
  if (!ended)
  {
    kill(peer.pid, SIGKILL);
    waitpid(shell, &status, 0);
  }
  close(client);
  close(listener);
  ASSERT_TRUE(ended) << "the host went on waiting after SIGTERM";
  const HostRun run = Finished(status);
  EXPECT_EQ(run.mExitCode, 1) << run.mErrors;
  EXPECT_EQ(run.mErrors, "vuno-host: error: interrupted by SIGTERM; nothing was written\n");
  EXPECT_EQ(NamesIn(mDirectory), std::vector<std::string>{"stderr.txt"});
}
} // namespace

namespace
{
// The vuno-host process that a shell started by StartHost runs: the shell itself once it has
// executed the program in its place, else its child. 0 when neither came within the time.
pid_t HostProgram(pid_t shell)
{
  pid_t program = 0;
  vuno_test::WaitUntil(
      [&]
      {
        char target[4096] = "";
        const std::string proc = "/proc/" + std::to_string(shell);
        const ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
        if (length > 0 && std::string(target, size_t(length)) == VUNO_HOST_PATH) program = shell;
        std::ifstream children(proc + "/task/" + std::to_string(shell) + "/children");
        pid_t child = 0;
        if (program == 0 && children >> child) program = child;
        return program != 0;
      });
  return program;
}

// The host's end within the bound; a host that goes on waiting is killed, and the case fails.
struct BoundedEnd
{
  bool mEnded = false;
  int mStatus = -1;
};
BoundedEnd WaitBounded(pid_t shell, pid_t program)
{
  BoundedEnd end;
  end.mEnded = vuno_test::WaitUntil([&] { return waitpid(shell, &end.mStatus, WNOHANG) == shell; });
  if (!end.mEnded)
  {
    if (program > 0) kill(program, SIGKILL);
    waitpid(shell, &end.mStatus, 0);
  }
  return end;
}

// The interactive editor, ended by Ctrl-C or SIGTERM, fails with exit code 1 as every command
// that a signal stops does.
TEST_F(HostEditorCommand, ASignalEndsTheInteractiveEditorWithExitCode1)
{
  for (const auto& [number, name] : {std::pair<int, const char*>{SIGINT, "SIGINT"},
                                     std::pair<int, const char*>{SIGTERM, "SIGTERM"}})
  {
    SCOPED_TRACE(name);
    const pid_t shell = StartHost("", "DISPLAY=" + sXvfb->Name());
    ASSERT_GT(shell, 0);
    const pid_t program = HostProgram(shell);
    Display* display = XOpenDisplay(sXvfb->Name().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = WaitForEditorWindow(display);
    XCloseDisplay(display);
    if (program > 0) kill(program, number);
    const BoundedEnd end = WaitBounded(shell, program);
    ASSERT_NE(window, 0u) << "the editor's window did not appear";
    ASSERT_TRUE(end.mEnded) << "the editor went on after " << name;
    const HostRun run = Finished(end.mStatus);
    EXPECT_EQ(run.mExitCode, 1) << run.mErrors;
    EXPECT_EQ(run.mErrors,
              "vuno-host: error: interrupted by " + std::string(name) + "; nothing was written\n");
  }
}

// An X server that stops (SIGSTOP) after the host connected leaves every X and GL call of the
// editor waiting for an answer: while the window opens, while the screenshot is read back, and
// while the interactive editor closes. SIGTERM still ends the command at once, with one line,
// exit code 1 and no file. The relay stops the server at a point of the host's exchange with
// it; the interactive case stops it once the window is there.
TEST_F(HostEditorCommand, ASignalEndsTheEditorWhileItsDisplayIsStopped)
{
  const struct
  {
    const char* mName;
    const char* mArguments; // a screenshot's, or none: interactive
    size_t mConnection;     // the host's connection the relay watches: 0 its own, 1 the view's
    size_t mRelayBytes;     // stops the server once that one got more; 0: no relay
  } cases[] = {
      // The view's connection, opened once the host's window is there: the GL library's calls.
      {"opening the view", "--screenshot", 1, 1},
      {"reading back the screenshot", "--scale 2 --dpi 192 --screenshot", 0, 1 << 20},
      {"interactive", "", 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    vuno_test::XvfbDisplay server; // points DISPLAY at itself
    setenv("DISPLAY", sXvfb->Name().c_str(), 1);
    ASSERT_TRUE(server.Available()) << server.Reason();
    // Whatever happens, the server goes on again before it is stopped for good.
    const std::unique_ptr<vuno_test::XvfbDisplay, void (*)(vuno_test::XvfbDisplay*)> resume(
        &server, [](vuno_test::XvfbDisplay* stopped) { kill(stopped->Pid(), SIGCONT); });
    std::atomic<bool> stopped{false};
    std::unique_ptr<vuno_test::XConnectionRelay> relay;
    std::string display = server.Name();
    if (c.mRelayBytes > 0)
    {
      relay = std::make_unique<vuno_test::XConnectionRelay>(
          server.Name(), c.mRelayBytes,
          [&](pid_t host)
          {
            kill(server.Pid(), SIGSTOP);
            kill(host, SIGTERM);
            stopped = true;
          },
          c.mConnection);
      ASSERT_TRUE(relay->Available()) << "no display number for the relay";
      display = relay->Name();
    }
    const std::string arguments =
        c.mArguments[0] ? std::string(c.mArguments) + " '" + PathOf("shot.png") + "'" : "";
    const pid_t shell = StartHost(arguments, "DISPLAY=" + display);
    ASSERT_GT(shell, 0);
    const pid_t program = HostProgram(shell);
    if (c.mRelayBytes == 0)
    {
      Display* own = XOpenDisplay(server.Name().c_str());
      ASSERT_NE(own, nullptr);
      const bool opened = WaitForEditorWindow(own) != 0;
      XCloseDisplay(own); // before the server stops: closing asks it
      if (opened && program > 0)
      {
        kill(server.Pid(), SIGSTOP);
        kill(program, SIGTERM);
        stopped = true;
      }
    }
    const BoundedEnd end = WaitBounded(shell, program);
    kill(server.Pid(), SIGCONT);
    relay.reset();
    const HostRun run = Finished(end.mStatus);
    ASSERT_TRUE(stopped) << "the host did not get as far: " << run.mErrors;
    EXPECT_TRUE(end.mEnded) << "the host went on waiting after SIGTERM";
    if (!end.mEnded) continue;
    EXPECT_EQ(run.mExitCode, 1) << run.mErrors;
    EXPECT_EQ(run.mErrors, "vuno-host: error: interrupted by SIGTERM; nothing was written\n");
    EXPECT_EQ(NamesIn(mDirectory), std::vector<std::string>{"stderr.txt"});
  }
}
} // namespace
