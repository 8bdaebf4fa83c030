// vuno-host demo DIR: the built-in drum pattern through the plug-in, with its levels.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AudioFile.h"
#include "Commands.h"
#include "DrumPattern.h"
#include "HostErrors.h"
#include "Interrupt.h"
#include "RenderCommand.h"

namespace vunohost
{

namespace
{
constexpr double kDemoAttackDb = 9.0;
constexpr double kDemoSustainDb = -6.0;

// Creates the folder and any missing parents.
void MakeFolders(const std::string& path)
{
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
  {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
      throw HostError("cannot create the folder " + prefix + ": " + std::strerror(errno));
    if (slash == std::string::npos) break;
  }
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    throw HostError("cannot use " + path + " as a folder");
}

std::string LevelsLine(const std::string& name, const SignalLevels& levels)
{
  char line[128];
  std::snprintf(line, sizeof(line), "%-12s peak %7.2f dBFS   crest factor %6.2f dB", name.c_str(),
                levels.PeakDb(), levels.CrestFactorDb());
  return line;
}

int RunDemo(const std::string& folder, const std::string& modulePath)
{
  // Before input.wav is made: a signal from here on removes what was made.
  InstallInterruptHandler();
  MakeFolders(folder);
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string inputPath = base + "input.wav";
  const std::string outputPath = base + "output.wav";

  // input.wav is put in place with output.wav, by the render's commit: a render that fails
  // leaves both as they were. The render reads it under its temporary name meanwhile.
  const AudioData pattern = SynthesizeDrumPattern();
  PendingFile input(inputPath);
  WriteAudio(input, pattern);

  RenderRequest request;
  request.mInputPath = input.TemporaryPath();
  request.mOutputPath = outputPath;
  request.mCommitWith = {&input};
  request.mChanges = {{0, "Attack", kDemoAttackDb, "9"}, {0, "Sustain", kDemoSustainDb, "-6"}};
  RenderAudio(modulePath, request);

  PrintOut("drum pattern through VUNO, Attack +9 dB, Sustain -6 dB:\n" +
           LevelsLine("input.wav", MeasureLevels(pattern)) + "\n" +
           LevelsLine("output.wav", MeasureLevels(ReadAudioFile(outputPath))) + "\n" + "files in " +
           folder + "\n");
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
