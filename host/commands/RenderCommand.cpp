// vuno-host render IN OUT: an audio file through the plug-in.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "FileRender.h"
#include "HostErrors.h"
#include "Interrupt.h"
#include "NumberText.h"
#include "RenderCommand.h"

namespace vunohost
{

namespace
{
// Files longer than this show a progress bar on a terminal.
constexpr double kProgressSeconds = 30.0;
// Bar width in characters; the destructor clears this plus 20 columns for the label and the
// percentage.
constexpr int kProgressWidth = 40;

// CLI11 writes these while parsing and RunRender reads them once. mOutputLevel holds --output, not
// OUT, and mBlock keeps its default as text so that it passes the same whole-number check as a
// typed value.
struct RenderOptions
{
  std::string mInput;
  std::string mOutput;
  // As written: a refused value is shown as given.
  std::optional<std::string> mAttack, mSustain, mOutputLevel, mBypass, mOversampling;
  std::vector<std::string> mSet;
  std::string mBlock = "512";
  bool mMasterBypass = false;
  bool mNoCompensation = false;
  std::string mLoadState;
  std::string mSaveState;
  std::string mModule;
};

// A bar on stderr that redraws only when its percentage changes.
class ProgressBar
{
public:
  void Show(double fraction)
  {
    // Truncates: 0.257 gives 25 percent, and filled = 25 * 40 / 100 = 10 '#' followed by 30
    // spaces; the carriage return redraws over the previous bar.
    const int percent = int(fraction * 100.0);
    if (percent == mPercent) return;
    mPercent = percent;
    const int filled = percent * kProgressWidth / 100;
    std::fprintf(stderr, "\rrendering [%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kProgressWidth - filled), ' ').c_str(), percent);
    std::fflush(stderr);
  }
  ~ProgressBar()
  {
    // Only a bar that was drawn gets wiped: 60 spaces between carriage returns leave the cursor at
    // the start of the line for the next message.
    if (mPercent >= 0) std::fprintf(stderr, "\r%*s\r", kProgressWidth + 20, "");
  }

private:
  // Stays -1 until the first draw, so the first Show always prints, even at 0 percent.
  int mPercent = -1;
};

int RunRender(const RenderOptions& options)
{
  RenderRequest request;
  request.mInputPath = options.mInput;
  request.mOutputPath = options.mOutput;
  // Each row refers to a member of options, so the table is valid only inside this call. Named
  // options become changes at frame 0 in this order, ahead of any --set change, which keeps its
  // command-line order.
  const struct
  {
    const char* mName;
    const char* mOption;
    const std::optional<std::string>& mValue;
  } initial[] = {
      {"Attack", "--attack", options.mAttack},
      {"Sustain", "--sustain", options.mSustain},
      {"Output", "--output", options.mOutputLevel},
      {"Bypass", "--bypass", options.mBypass},
      {"Oversampling", "--oversampling", options.mOversampling},
  };
  for (const auto& option : initial)
    if (option.mValue)
      request.mChanges.push_back(
          ParameterChangeTo(0, option.mName, *option.mValue, option.mOption));
  for (const std::string& text : options.mSet)
    request.mChanges.push_back(ParseParameterChange(text));
  request.mMasterBypass = options.mMasterBypass;
  // Checked here as written: a whole number beyond int would not reach RenderFile's check.
  const int64_t block = WholeNumber(options.mBlock, "--block");
  CheckBlockFrames(block, options.mBlock);
  request.mBlockFrames = int(block);
  request.mCompensateLatency = !options.mNoCompensation;
  request.mLoadStatePath = options.mLoadState;
  request.mSaveStatePath = options.mSaveState;
  RenderAudio(options.mModule, request);
  return 0;
}
} // namespace

std::string SummaryLine(const RenderReport& report)
{
  std::string reports;
  // Latencies are joined with ", ": reports of 64 then 0 give "(reported: 64, 0)", and none gives
  // "(reported: none)".
  for (int32_t latency : report.mLatencyReports)
    reports += (reports.empty() ? "" : ", ") + std::to_string(latency);
  std::string line = "vuno-host: " + std::to_string(report.mFrames) + " frames, " +
                     std::to_string(report.mSampleRate) + " Hz, " +
                     std::to_string(report.mChannels) + " channel" +
                     (report.mChannels == 1 ? "" : "s") + ", component " + report.mComponent +
                     ", final latency " + std::to_string(report.mFinalLatency) +
                     " (reported: " + (reports.empty() ? "none" : reports) + ")";
  // No audio, no speed: a file of no frames renders in no audio time.
  if (report.mFrames > 0)
  {
    char factor[32];
    // One decimal place: a factor of 512.34 prints ", 512.3x real time".
    std::snprintf(factor, sizeof(factor), ", %.1fx real time", report.RealTimeFactor());
    line += factor;
  }
  return line;
}

// The request is taken by value, so the progress callback is set on this copy only.
RenderReport RenderAudio(const std::string& modulePath, RenderRequest request)
{
  // This is installed before the module loads, so a signal during loading is already recorded; a
  // repeated call returns at once.
  InstallInterruptHandler();
  std::shared_ptr<Module> module = LoadModule(modulePath);
  std::optional<ProgressBar> bar;
  // The callback is attached only when stderr is a terminal, so redirected output never carries
  // bar redraws.
  if (isatty(STDERR_FILENO))
    request.mProgress = [&bar](int64_t done, int64_t frames, int sampleRate)
    {
      // Short files get no bar: at 48000 Hz, anything under 1,440,000 frames (30 seconds) returns
      // here.
      if (double(frames) < kProgressSeconds * sampleRate) return;
      // The bar is created on the first long-file callback, so its destructor wipes a line only
      // once one has been drawn.
      if (!bar) bar.emplace();
      bar->Show(double(done) / double(frames));
    };
  RenderReport report = RenderFile(module, request);
  // The bar's line is wiped before the warnings and the summary, which would otherwise start on
  // it; if RenderFile throws, destroying the optional wipes it the same way.
  bar.reset();
  for (const std::string& warning : report.mWarnings)
    Warn(warning);
  std::cerr << SummaryLine(report) << std::endl;
  UnloadModule(module);
  return report;
}

Command SetupRenderCommand(CLI::App& app)
{
  CLI::App* command = app.add_subcommand(
      "render",
      "Render an audio file through the plug-in into a 32-bit float WAV of the same rate, channels "
      "and length (mono files use the mono component, stereo files the stereo one)");
  auto options = std::make_shared<RenderOptions>();
  command->add_option("IN", options->mInput, "Audio file to render (any format libsndfile reads)")
      ->required();
  command
      ->add_option("OUT", options->mOutput,
                   "WAV file to write (RF64 beyond 4 GiB; never IN itself)")
      ->required();
  // The level and switch options bind to optional strings, so an option that is not given adds no
  // change; type_name only sets the help text.
  command->add_option("--attack", options->mAttack, "Attack in dB (-15 to 15)")->type_name("FLOAT");
  command->add_option("--sustain", options->mSustain, "Sustain in dB (-15 to 15)")
      ->type_name("FLOAT");
  command->add_option("--output", options->mOutputLevel, "Output level in dB (-15 to 15)")
      ->type_name("FLOAT");
  command
      ->add_option("--bypass", options->mBypass,
                   "Bypass: 1 processes (default), 0 passes the input through")
      ->type_name("0|1");
  command
      ->add_option("--oversampling", options->mOversampling,
                   "Oversampling: 0 off (default), 1 on (64 samples latency)")
      ->type_name("0|1");
  // It takes one value per occurrence, so repeating --set is how several changes are given.
  command
      ->add_option(
          "--set", options->mSet,
          "FRAME:NAME=VALUE: automate NAME (attack, sustain, output, bypass, oversampling, "
          "master-bypass) to VALUE from frame FRAME on; the host splits its block there. "
          "Repeatable")
      ->allow_extra_args(false);
  command
      ->add_option("--block", options->mBlock, "Host block size in frames, 1 to 8192 (default 512)")
      ->type_name("INT");
  command->add_flag("--master-bypass", options->mMasterBypass,
                    "Turn the host's master bypass on from the start");
  command->add_flag("--no-compensation", options->mNoCompensation,
                    "Write the raw output instead of shifting it by the final latency");
  command->add_option("--load-state", options->mLoadState,
                      "Restore this state chunk file (SetChunk) before the parameter options");
  command->add_option("--save-state", options->mSaveState,
                      "Write the state chunk (GetChunk) after the render");
  AddModuleOption(*command, options->mModule);
  return {command, [options] { return RunRender(*options); }};
}

} // namespace vunohost
