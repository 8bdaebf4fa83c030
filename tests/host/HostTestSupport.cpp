#include "HostTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vuno_test
{

namespace
{
std::string ReadText(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
} // namespace

void ScratchFolderTest::SetUp()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "vuno-host-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mFolder = pattern;
}

void ScratchFolderTest::TearDown()
{
  std::error_code ignored;
  if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
}

std::vector<std::string> ScratchFolderTest::Listing() const
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mFolder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

vunohost::AudioData TestSignal(int channels, int frames, int sampleRate)
{
  vunohost::AudioData audio;
  audio.mSampleRate = sampleRate;
  audio.mChannels.assign(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
  uint32_t state = 0x12345678u;
  for (int i = 0; i < frames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const double noise = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    const double envelope = std::exp(-double(i % 2400) / 300.0);
    const double tone = std::sin(0.05 * i);
    for (int c = 0; c < channels; ++c)
      audio.mChannels[size_t(c)][size_t(i)] =
          float(0.5 * envelope * (c == 0 ? noise : 0.6 * noise + 0.4 * tone));
  }
  return audio;
}

HostProcess::HostProcess(const std::vector<std::string>& arguments)
{
  char outPattern[] = "/tmp/vuno-host-out-XXXXXX";
  char errPattern[] = "/tmp/vuno-host-err-XXXXXX";
  const int out = mkstemp(outPattern);
  const int err = mkstemp(errPattern);
  mOutPath = outPattern;
  mErrPath = errPattern;

  std::vector<std::string> all = {VUNO_HOST_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  close(err);
}

HostProcess::HostProcess(const std::vector<std::string>& arguments,
                         const std::function<void()>& prepare)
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

  mPid = fork();
  if (mPid == 0)
  {
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    prepare();
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(out);
  close(err);
}

HostProcess::~HostProcess()
{
  if (mPid > 0) Wait();
}

HostRun HostProcess::Wait()
{
  HostRun run;
  if (mPid > 0)
  {
    int status = 0;
    waitpid(mPid, &status, 0);
    run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    mPid = -1;
  }
  run.mOut = ReadText(mOutPath);
  run.mErr = ReadText(mErrPath);
  unlink(mOutPath.c_str());
  unlink(mErrPath.c_str());
  return run;
}

HostRun RunHost(const std::vector<std::string>& arguments)
{
  return HostProcess(arguments).Wait();
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

} // namespace vuno_test
