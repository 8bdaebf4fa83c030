// vuno-host demo DIR: the built-in drum pattern through the plug-in, with its levels.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AudioFile.h"
#include "Commands.h"
#include "DrumPattern.h"
#include "FileRender.h"
#include "HostErrors.h"
#include "Interrupt.h"
#include "RenderCommand.h"

namespace vunohost
{

namespace
{
// Removes the folders the demo made, newest first, where they are still empty.
void RemoveFolders(const std::vector<std::string>& made)
{
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
    rmdir(folder->c_str());
}

constexpr double kDemoAttackDb = 9.0;
constexpr double kDemoSustainDb = -6.0;

// Creates the folder and any missing parents; returns those it made, parents first.
std::vector<std::string> MakeFolders(const std::string& path)
{
  std::vector<std::string> made;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
  {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty())
    {
      if (mkdir(prefix.c_str(), 0777) == 0)
        made.push_back(prefix);
      else if (errno != EEXIST)
      {
        const int error = errno;
        RemoveFolders(made);
        throw HostError("cannot create the folder " + prefix + ": " + std::strerror(error));
      }
    }
    if (slash == std::string::npos) break;
  }
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
  {
    RemoveFolders(made);
    throw HostError("cannot use " + path + " as a folder");
  }
  return made;
}

// The levels of OUT as the render writes it.
class LevelsTap : public OutputTap
{
public:
  void Start() override
  {
    mPeak = 0.0;
    mSumOfSquares.clear();
    mCount = 0;
  }
  void Take(const float* const* channels, int channelCount, int frames) override
  {
    mSumOfSquares.resize(size_t(channelCount), 0.0);
    for (int c = 0; c < channelCount; ++c)
      for (int i = 0; i < frames; ++i)
      {
        const double sample = channels[c][i];
        mPeak = std::max(mPeak, std::fabs(sample));
        mSumOfSquares[size_t(c)] += sample * sample;
      }
    mCount += int64_t(frames) * channelCount;
  }
  SignalLevels Levels() const
  {
    double sum = 0.0;
    for (double channel : mSumOfSquares)
      sum += channel;
    SignalLevels levels;
    levels.mPeak = mPeak;
    levels.mRms = mCount > 0 ? std::sqrt(sum / double(mCount)) : 0.0;
    return levels;
  }

private:
  double mPeak = 0.0;
  std::vector<double> mSumOfSquares; // by channel, each in the order of its frames
  int64_t mCount = 0;
};

std::string LevelsLine(const std::string& name, const SignalLevels& levels)
{
  char line[128];
  std::snprintf(line, sizeof(line), "%-12s peak %7.2f dBFS   crest factor %6.2f dB", name.c_str(),
                levels.PeakDb(), levels.CrestFactorDb());
  return line;
}

void RenderDemo(const std::string& folder, const std::string& modulePath)
{
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string inputPath = base + "input.wav";
  const std::string outputPath = base + "output.wav";

  // input.wav is put in place with output.wav, by the render's commit: a render that fails
  // leaves both as they were. The render reads it from its temporary file meanwhile.
  const AudioData pattern = SynthesizeDrumPattern();
  PendingFile input(inputPath);
  WriteAudio(input, pattern);

  LevelsTap output;
  RenderRequest request;
  request.mInputPath = input.TemporaryPath();
  request.mInputDescriptor = input.ReadableDescriptor();
  request.mOutputPath = outputPath;
  request.mCommitWith = {&input};
  request.mOutputTap = &output;
  request.mChanges = {{0, "Attack", kDemoAttackDb, "9"}, {0, "Sustain", kDemoSustainDb, "-6"}};
  RenderAudio(modulePath, request);

  PrintOut("drum pattern through VUNO, Attack +9 dB, Sustain -6 dB:\n" +
           LevelsLine("input.wav", MeasureLevels(pattern)) + "\n" +
           LevelsLine("output.wav", output.Levels()) + "\n" + "files in " + folder + "\n");
}

int RunDemo(const std::string& folder, const std::string& modulePath)
{
  // Its one line of results has to reach stdout: found before any file is made.
  CheckStandardOutput();
  // Before input.wav is made: a signal from here on removes what was made.
  InstallInterruptHandler();
  const std::vector<std::string> made = MakeFolders(folder);
  try
  {
    RenderDemo(folder, modulePath);
  }
  catch (...)
  {
    RemoveFolders(made); // a failed demo leaves no folder of its own
    throw;
  }
  return 0;
}
} // namespace

Command SetupDemoCommand(CLI::App& app)
{
  CLI::App* command = app.add_subcommand(
      "demo", "Synthesise a short drum pattern (48 kHz stereo) into DIR/input.wav, render it with "
              "Attack +9 dB and "
              "Sustain -6 dB into DIR/output.wav and show the peak and crest factor of both");
  auto folder = std::make_shared<std::string>();
  auto modulePath = std::make_shared<std::string>();
  command->add_option("DIR", *folder, "Folder for input.wav and output.wav (created if needed)")
      ->required();
  AddModuleOption(*command, *modulePath);
  return {command, [folder, modulePath] { return RunDemo(*folder, *modulePath); }};
}

} // namespace vunohost
