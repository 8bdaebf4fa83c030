/*
 * Supports the host tests: each test gets a fresh temporary folder and, on request, its own TMPDIR
 * through ScopedEnvironment, and deterministic signals and WAV files serve as inputs. HostProcess
 * forks and execs the host binary with stdout and stderr sent to temporary files, which Wait
 * reaps, reads and unlinks. RunHost, RunHostAs and RunHostFedWith build on HostProcess; the last
 * two go through RunChild, which runs a prepare function between fork and exec and feeds standard
 * input from a writer thread. Exited and EndsWithin watch a child without reaping it, so Wait
 * still gets its status.
 */
#include "HostTestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vuno_test
{

namespace
{
std::string ReadText(const std::string& path)
{
  // Read in binary mode, so the child's output comes back byte for byte.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
} // namespace

ScopedEnvironment::ScopedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& variables)
{
  for (const auto& [name, value] : variables)
  {
    // Each name's value is recorded before its setenv, so a name listed twice records its original
    // value first: {A=1},{A=2} with A unset records (A, none),(A, "1").
    const char* before = std::getenv(name.c_str());
    mBefore.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment()
{
  // Restoring in reverse ends on the first record, so in that example A is set to 1 and then
  // unset, leaving it as it was.
  for (auto entry = mBefore.rbegin(); entry != mBefore.rend(); ++entry)
    if (entry->second)
      setenv(entry->first.c_str(), entry->second->c_str(), 1);
    else
      unsetenv(entry->first.c_str());
}

void ScratchFolderTest::SetUp()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "vuno-host-test-XXXXXX").string();
  // On failure the assertion returns from SetUp with mFolder still empty, and TearDown checks for
  // that before removing anything.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mFolder = pattern;
}

void ScratchFolderTest::TearDown()
{
  // Restores TMPDIR before the folder it may name is removed.
  mTemporaryFolder.reset();
  std::error_code ignored;
  if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
}

std::string ScratchFolderTest::UseOwnTemporaryFolder()
{
  const std::string folder = PathOf("tmp");
  // A second call fails this expectation because the folder already exists; the emplace below
  // still restores the first TMPDIR before setting it again.
  EXPECT_EQ(mkdir(folder.c_str(), 0777), 0) << folder;
  mTemporaryFolder.emplace(std::vector<std::pair<std::string, std::string>>{{"TMPDIR", folder}});
  return folder;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint64_t> FilesHeldIn(pid_t pid, const std::string& folder)
{
  std::vector<uint64_t> sizes;
  std::error_code error;
  // Made canonical because /proc gives descriptor targets as resolved paths; the trailing slash
  // keeps a sibling such as folder2 from matching folder.
  const std::string place = std::filesystem::canonical(folder, error).string() + "/";
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error))
  {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    struct stat status;
    // stat on the /proc link follows it to the open file itself, so an unlinked file still gives
    // its size; links to pipes or sockets fail the regular-file check.
    if (!unreadable && target.rfind(place, 0) == 0 && stat(entry.path().c_str(), &status) == 0 &&
        S_ISREG(status.st_mode))
      sizes.push_back(uint64_t(status.st_size));
  }
  return sizes;
}

vunohost::AudioData TestSignal(int channels, int frames, int sampleRate)
{
  vunohost::AudioData audio;
  audio.mSampleRate = sampleRate;
  audio.mChannels.assign(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
  // The fixed starting state of this linear congruential generator makes every call produce the
  // same samples.
  uint32_t state = 0x12345678u;
  for (int i = 0; i < frames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give [0, 1), which is mapped to [-1, 1).
    const double noise = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    // Restarts every 2400 frames and falls by a factor of e every 300: about 0.37 at frame 300,
    // about 0.0003 at frame 2399.
    const double envelope = std::exp(-double(i % 2400) / 300.0);
    const double tone = std::sin(0.05 * i);
    for (int c = 0; c < channels; ++c)
      audio.mChannels[size_t(c)][size_t(i)] =
          float(0.5 * envelope * (c == 0 ? noise : 0.6 * noise + 0.4 * tone));
  }
  return audio;
}

void WriteAudioFile(const std::string& path, const vunohost::AudioData& audio)
{
  vunohost::PendingFile file(path);
  vunohost::WriteAudio(file, audio);
  file.Commit();
}

HostProcess::HostProcess(const std::vector<std::string>& arguments)
    : HostProcess(arguments, std::function<void()>())
{
}

HostProcess::HostProcess(const std::vector<std::string>& arguments,
                         const std::function<void()>& prepare, int input)
{
  char outPattern[] = "/tmp/vuno-host-out-XXXXXX";
  char errPattern[] = "/tmp/vuno-host-err-XXXXXX";
  const int out = mkstemp(outPattern);
  const int err = mkstemp(errPattern);
  mOutPath = outPattern;
  mErrPath = errPattern;

  // Everything the child needs is made before the fork: it may not allocate.
  std::vector<std::string> all = {VUNO_HOST_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A failed fork leaves mPid at -1, so neither the destructor nor Wait kills or reaps.
  mPid = fork();
  if (mPid == 0)
  {
    // Only calls that are safe after fork from here to exec.
    dup2(input >= 0 ? input : open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Runs after the redirection; a prepare that exits (BecomeUser's does so with 126) ends the
    // child before exec.
    if (prepare) prepare();
    execve(argv[0], argv.data(), environ);
    // _exit skips the atexit handlers and the stdio buffers copied from the test process; 127
    // reports an execve failure.
    _exit(127);
  }
  // Only the parent's copies close; Wait reads the files by path.
  close(out);
  close(err);
}

HostProcess::~HostProcess()
{
  // A test that stopped early (a failed assertion) may leave the host blocked on one of the
  // test's own FIFOs or pipes: end it rather than wait forever.
  if (mPid > 0) kill(mPid, SIGKILL);
  if (mPid > 0) Wait();
}

HostRun HostProcess::Wait()
{
  HostRun run;
  if (mPid > 0)
  {
    int status = 0;
    waitpid(mPid, &status, 0);
    // A signal's end maps to 128 plus its number, so a SIGKILL from EndsWithin or the destructor
    // reads as 137.
    run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Marks the child as reaped, so the destructor neither kills nor waits again.
    mPid = -1;
  }
  run.mOut = ReadText(mOutPath);
  run.mErr = ReadText(mErrPath);
  unlink(mOutPath.c_str());
  unlink(mErrPath.c_str());
  return run;
}

bool Exited(pid_t pid)
{
  siginfo_t info = {};
  // WNOWAIT leaves the child a zombie for Wait; with WNOHANG a running child returns 0 with si_pid
  // left 0, hence the pid check.
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds bound)
{
  if (WaitUntil([pid] { return Exited(pid); }, bound)) return true;
  kill(pid, SIGKILL);
  return false;
}

HostRun RunHost(const std::vector<std::string>& arguments)
{
  // Wait clears mPid, so the temporary's destructor kills nothing.
  return HostProcess(arguments).Wait();
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final newline adds no empty line, while an inner one stays: "a\n\nb\n" gives a, an empty
  // line, b.
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

namespace
{
// vuno-host in a child process, `prepare` run in it before exec, its standard input fed from
// `input` through a pipe where one is given (else /dev/null).
HostRun RunChild(const std::function<void()>& prepare, const std::string* input,
                 const std::vector<std::string>& arguments)
{
  int feed[2] = {-1, -1};
  // O_CLOEXEC keeps the write end out of the host, which would otherwise never see end of file. A
  // failed pipe gives a default HostRun with exit code -1.
  if (input && pipe2(feed, O_CLOEXEC) != 0) return {};
  HostProcess process(arguments, prepare, feed[0]);
  if (input)
  {
    // Leaves the host as the only reader, so once it ends, the writer's writes fail instead of
    // blocking.
    close(feed[0]);
    // Written while the child reads; a child that stops reading ends the writing (EPIPE, with
    // SIGPIPE held off for this thread alone).
    std::thread writer(
        [&]
        {
          HoldOffPipeSignalForThisThread();
          WriteFully(feed[1], input->data(), input->size());
          close(feed[1]);
        });
    writer.join();
  }
  return process.Wait();
}
} // namespace

void HoldOffPipeSignalForThisThread()
{
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // A blocked SIGPIPE stays pending instead of ending the process, and the write returns EPIPE.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

bool WriteFully(int fd, const void* bytes, size_t size)
{
  const char* next = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;)
  {
    const ssize_t written = write(fd, next + done, size - done);
    // Zero or an error ends it with false; a short write loops on the rest.
    if (written <= 0) return false;
    done += size_t(written);
  }
  return true;
}

std::optional<ChildUser> UnprivilegedUser(std::string& why)
{
  if (geteuid() != 0) return ChildUser{geteuid(), getegid()};
  constexpr uid_t kNobody = 65534;
  const ChildUser nobody{kNobody, gid_t(kNobody)};
  // The binary and the module must be reachable for that user.
  const HostRun probe = RunHostAs(nobody, {"--help"});
  if (probe.mExitCode != 0)
  {
    why = "user 65534 cannot run " + std::string(VUNO_HOST_PATH) + " (exit " +
          std::to_string(probe.mExitCode) + ")";
    return std::nullopt;
  }
  return nobody;
}

std::function<void()> BecomeUser(const ChildUser& user)
{
  // Decided in the parent, so a child already running as that user and group skips all three
  // calls.
  const bool switchUser = user.mUser != geteuid() || user.mGroup != getegid();
  return [user, switchUser]
  {
    // Groups and group id change first, while the child still has root's rights; after setuid it
    // would lack them. Any failure ends the child with 126 before exec.
    if (switchUser &&
        (setgroups(0, nullptr) != 0 || setgid(user.mGroup) != 0 || setuid(user.mUser) != 0))
      _exit(126);
  };
}

HostRun RunHostAs(const ChildUser& user, const std::vector<std::string>& arguments)
{
  return RunChild(BecomeUser(user), nullptr, arguments);
}

std::string FileBytes(const std::string& path)
{
  // Capped at 64 MiB (64 << 20 bytes).
  const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(path, 64u << 20);
  return std::string(bytes.begin(), bytes.end());
}

void PutFile(const std::string& path, const std::string& bytes)
{
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // ASSERT returns from this function only, not from the calling test.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
}

void PutInteger(std::string& bytes, uint64_t value, int width, bool bigEndian)
{
  // Least significant byte first unless bigEndian: 0x0102 at width 2 gives 02 01, or 01 02
  // big-endian; bytes above width are dropped.
  for (int i = 0; i < width; ++i)
    bytes.push_back(char(uint8_t(value >> (8 * (bigEndian ? width - 1 - i : i)))));
}

HostRun RunHostFedWith(const std::string& input, const std::vector<std::string>& arguments)
{
  return RunChild(std::function<void()>(), &input, arguments);
}

} // namespace vuno_test
