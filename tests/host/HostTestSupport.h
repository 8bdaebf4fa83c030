// Helpers of the host tests: a scratch folder per test, short deterministic test signals, the
// vuno-host binary run as a child process, and the built module's path.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AudioFile.h"
#include "WaitUntil.h"

namespace vuno_test
{

inline const char* ModulePath()
{
  return VUNO_MODULE_PATH;
}

// The library that vuno-host may be started with (LD_PRELOAD) to make system calls fail on
// demand (see FailingCalls.c).
inline const char* FailingCallsPath()
{
  return VUNO_FAILING_CALLS_PATH;
}

// Environment variables for the processes a test starts while it lives (set in the test's
// own process, which reads none of them), as they were before again afterwards.
class ScopedEnvironment
{
public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> mBefore;
};

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

// The sizes of the regular files in `folder` that process `pid` holds open, its temporary files
// without a name among them (as /proc shows them).
std::vector<uint64_t> FilesHeldIn(pid_t pid, const std::string& folder);

// A fresh folder for each test, removed with everything in it afterwards.
class ScratchFolderTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
  std::string PathOf(const std::string& name) const { return mFolder + "/" + name; }
  // The names in the folder, sorted (temporary files of the host included).
  std::vector<std::string> Listing() const { return NamesIn(mFolder); }
  // Makes the folder's "tmp" the host's temporary folder (TMPDIR) until the test ends, and
  // returns its path: the temporary files of outputs that are written into rather than
  // replaced (devices, FIFOs, descriptors) go there, where the test sees whether one stays.
  std::string UseOwnTemporaryFolder();

  std::string mFolder;
  std::optional<ScopedEnvironment> mTemporaryFolder;
};

// Decaying noise bursts every 2400 frames (transients with tails), deterministic, peaking
// near 0.5; the right channel differs from the left.
vunohost::AudioData TestSignal(int channels, int frames, int sampleRate = 48000);
// Writes the audio as vuno-host writes OUT, a 32-bit float WAV (RF64 beyond 4 GiB), in place at
// once. Throws vunohost::HostError.
void WriteAudioFile(const std::string& path, const vunohost::AudioData& audio);

struct HostRun
{
  int mExitCode = -1;
  std::string mOut;
  std::string mErr;
};
// The vuno-host binary started with the arguments, running in the background until Wait.
class HostProcess
{
public:
  explicit HostProcess(const std::vector<std::string>& arguments);
  // The same with `prepare` (where given) run in the child before vuno-host starts, between
  // fork and exec (async-signal-safe calls only): a signal disposition, a resource limit or a
  // user of its own, which the host inherits as from a shell; and with `input` (where not -1)
  // as its standard input instead of /dev/null.
  HostProcess(const std::vector<std::string>& arguments, const std::function<void()>& prepare,
              int input = -1);
  ~HostProcess(); // kills and reaps it when Wait was not called
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  pid_t Pid() const { return mPid; }
  HostRun Wait();

private:
  pid_t mPid = -1;
  std::string mOutPath;
  std::string mErrPath;
};

// True once the child has ended; it stays a zombie for HostProcess::Wait.
bool Exited(pid_t pid);
// Waits for the child to end (left a zombie for HostProcess::Wait) up to `bound`, and returns
// whether it did; one that is still running then is killed (SIGKILL), so that a test fails
// instead of hanging. The tests' one way of waiting for vuno-host to end by itself.
bool EndsWithin(pid_t pid, std::chrono::milliseconds bound = kWaitBound);

// Runs the vuno-host binary with the arguments and waits for it.
HostRun RunHost(const std::vector<std::string>& arguments);

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);

// A user and group for a child process.
struct ChildUser
{
  uid_t mUser;
  gid_t mGroup;
};
// A user that is not root, for what only such a user meets (a file it may not write): "nobody"
// (65534) when the tests run as root, else the tests' own user. `why` says why there is none.
std::optional<ChildUser> UnprivilegedUser(std::string& why);
// What a child runs between fork and exec to become `user` (with no supplementary groups).
std::function<void()> BecomeUser(const ChildUser& user);
// Runs the vuno-host binary as `user` (with no supplementary groups) and waits for it.
HostRun RunHostAs(const ChildUser& user, const std::vector<std::string>& arguments);
// Holds SIGPIPE off for the calling thread (a writer thread of a test's own), so that a write
// into a pipe whose reader went away fails with EPIPE instead of ending the test.
void HoldOffPipeSignalForThisThread();
// Writes all of the bytes into `fd`; false once a write fails (its reader went away).
bool WriteFully(int fd, const void* bytes, size_t size);

// A test's own files: the whole of one, one made of the bytes, and an integer of `width`
// bytes put into them.
std::string FileBytes(const std::string& path);
void PutFile(const std::string& path, const std::string& bytes);
void PutInteger(std::string& bytes, uint64_t value, int width, bool bigEndian = false);

// Runs the vuno-host binary with `input` on its standard input, through a pipe (which cannot
// seek), and waits for it.
HostRun RunHostFedWith(const std::string& input, const std::vector<std::string>& arguments);

} // namespace vuno_test
