// A private X display for tests that need real windows: starts Xvfb on a display number it
// picks itself (-displayfd), with a screen large enough for the editor at double scale, and
// points DISPLAY at it. Stops it again on destruction. Available() is false when Xvfb is not
// installed or does not start; tests then skip with Reason().
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "WaitUntil.h"

extern char** environ;

namespace vuno_test
{

class XvfbDisplay
{
public:
  XvfbDisplay()
  {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
    {
      mReason = "Xvfb is not installed (package xvfb): real-window tests skipped";
      return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
      mReason = "no pipe for Xvfb";
      return;
    }
    const std::string fd = std::to_string(pipeFds[1]);
    const char* argv[] = {xvfb.c_str(),   "-displayfd", fd.c_str(), "-screen",  "0",
                          "1600x1200x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&mPid, xvfb.c_str(), &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
      close(pipeFds[0]);
      mPid = -1;
      mReason = "Xvfb did not start";
      return;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    while (poll(&wait, 1, static_cast<int>(kWaitBound.count())) > 0)
    {
      char c = 0;
      if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(pipeFds[0]);
    if (number.empty())
    {
      Stop();
      mReason = "Xvfb gave no display number";
      return;
    }
    mDisplayName = ":" + number;
    setenv("DISPLAY", mDisplayName.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1); // repeatable timings
    KeepGLDriverLoaded();
  }

  // The OpenGL driver's own allocations that live until the process ends are left to it
  // (LeakSanitizer is told so by GLDriverLeakSuppressions); kept loaded, they stay
  // attributed to the driver's files instead of an unloaded, unknown module.
  static void KeepGLDriverLoaded()
  {
    for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(library, RTLD_NOW | RTLD_NODELETE);
  }

  ~XvfbDisplay() { Stop(); }

  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool Available() const { return !mDisplayName.empty(); }
  const std::string& Reason() const { return mReason; }
  const std::string& Name() const { return mDisplayName; }
  // The server's process, for a test that stops it (SIGSTOP) and lets it go on again.
  pid_t Pid() const { return mPid; }

private:
  static std::string FindProgram(const char* name)
  {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return "";
  }

  void Stop()
  {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

  pid_t mPid = -1;
  std::string mDisplayName;
  std::string mReason;
};

} // namespace vuno_test
