// vuno-host render as a user runs it: the binary, a short file in, a file out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "HostTestSupport.h"
#include "RenderCommand.h"
#include "WaitUntil.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

constexpr int kFrames = 12000; // a quarter of a second at 48 kHz
constexpr int kOversamplingLatency = 64;

class RenderCommandTest : public ScratchFolderTest
{
protected:
  std::string WriteInput(int channels, const std::string& name = "in.wav")
  {
    mInput = TestSignal(channels, kFrames);
    WriteAudioFile(PathOf(name), mInput);
    return PathOf(name);
  }

  // Renders in.wav into `out` with extra arguments; expects success.
  AudioData Render(const std::string& out, std::vector<std::string> arguments = {})
  {
    arguments.insert(arguments.begin(), {"render", PathOf("in.wav"), PathOf(out)});
    mRun = RunHost(arguments);
    EXPECT_EQ(mRun.mExitCode, 0) << mRun.mErr;
    return vunohost::ReadAudioFile(PathOf(out));
  }

  static double LargestDifference(const AudioData& a, const AudioData& b)
  {
    double largest = 0.0;
    for (size_t c = 0; c < a.mChannels.size(); ++c)
      for (size_t i = 0; i < a.mChannels[c].size(); ++i)
        largest = std::max(largest, double(std::fabs(a.mChannels[c][i] - b.mChannels[c][i])));
    return largest;
  }

  AudioData mInput;
  HostRun mRun;
};

TEST_F(RenderCommandTest, MonoAndStereoFilesUseTheirComponentAndAreShaped)
{
  const struct
  {
    int mChannels;
    const char* mComponent;
  } cases[] = {{1, "component IEF1 (mono)"}, {2, "component IEF2 (stereo)"}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mChannels);
    WriteInput(test.mChannels);
    const AudioData out = Render("out.wav", {"--attack", "12", "--sustain", "-9"});
    ASSERT_EQ(out.mSampleRate, 48000);
    ASSERT_EQ(out.mChannels.size(), size_t(test.mChannels));
    ASSERT_EQ(out.Frames(), kFrames);
    for (const auto& channel : out.mChannels)
      for (float sample : channel)
        ASSERT_TRUE(std::isfinite(sample));
    EXPECT_GT(LargestDifference(out, mInput), 0.01);
    EXPECT_NE(mRun.mErr.find(test.mComponent), std::string::npos) << mRun.mErr;
    EXPECT_NE(mRun.mErr.find("12000 frames, 48000 Hz"), std::string::npos) << mRun.mErr;
  }
}

// Neutral settings: the output is the input but for the anti-denormal offset's rounding.
TEST_F(RenderCommandTest, DefaultsGiveTheInputBack)
{
  WriteInput(2);
  const AudioData out = Render("out.wav");
  ASSERT_EQ(out.Frames(), kFrames);
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < size_t(kFrames); ++i)
      ASSERT_NEAR(out.mChannels[c][i], mInput.mChannels[c][i],
                  1e-6 * std::fabs(mInput.mChannels[c][i]) + 1e-14)
          << "channel " << c << ", frame " << i;
}

// With compensation OUT is the raw output from the final latency on, however the latency
// went during the render: constant, up from 0 or down to 0 in the middle of the file.
TEST_F(RenderCommandTest, CompensationLinesTheOutputUpWithTheRawOneByTheFinalLatency)
{
  const struct
  {
    const char* mName;
    std::vector<std::string> mOptions;
    size_t mFinalLatency;
    bool mSteady; // one delay throughout, so the aligned output follows the input closely
  } cases[] = {
      {"oversampled throughout", {"--oversampling", "1"}, kOversamplingLatency, true},
      {"oversampling from frame 5000",
       {"--set", "5000:oversampling=1"},
       kOversamplingLatency,
       false},
      {"oversampling until frame 5000",
       {"--oversampling", "1", "--set", "5000:oversampling=0"},
       0,
       false},
      {"short blocks, oversampled throughout",
       {"--oversampling", "1", "--block", "7"},
       kOversamplingLatency,
       true},
  };
  WriteInput(2);
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const AudioData aligned = Render("aligned.wav", test.mOptions);
    EXPECT_NE(mRun.mErr.find("final latency " + std::to_string(test.mFinalLatency)),
              std::string::npos)
        << mRun.mErr;
    std::vector<std::string> rawOptions = test.mOptions;
    rawOptions.push_back("--no-compensation");
    const AudioData raw = Render("raw.wav", rawOptions);
    ASSERT_EQ(aligned.Frames(), kFrames);
    ASSERT_EQ(raw.Frames(), kFrames);
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i + test.mFinalLatency < size_t(kFrames); ++i)
        ASSERT_EQ(aligned.mChannels[c][i], raw.mChannels[c][i + test.mFinalLatency])
            << "frame " << i;
    // At neutral gain the aligned output is close to the input.
    if (test.mSteady)
    {
      EXPECT_LT(LargestDifference(aligned, mInput), 0.05);
    }
  }
}

// A file shorter than the latency: all of OUT comes from the frames rendered after IN's end.
TEST_F(RenderCommandTest, CompensationOfAFileShorterThanTheLatency)
{
  mInput = TestSignal(2, 40);
  WriteAudioFile(PathOf("in.wav"), mInput);
  const AudioData aligned = Render("aligned.wav", {"--oversampling", "1"});
  ASSERT_EQ(aligned.Frames(), 40);
  EXPECT_LT(LargestDifference(aligned, mInput), 0.05);
  EXPECT_GT(LargestDifference(aligned, AudioData{mInput.mSampleRate,
                                                 {std::vector<float>(40), std::vector<float>(40)}}),
            0.01)
      << "the input shows, 64 frames late, in the rendered tail";
}

TEST_F(RenderCommandTest, MasterBypassMidFilePassesTheInputDelayedByTheLatency)
{
  WriteInput(2);
  constexpr int kBypassFrom = 2400;
  const AudioData out =
      Render("out.wav", {"--oversampling", "1", "--attack", "10", "--set",
                         std::to_string(kBypassFrom) + ":master-bypass=1", "--no-compensation"});
  EXPECT_NE(mRun.mErr.find("final latency 64"), std::string::npos) << mRun.mErr;
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = kBypassFrom; i < size_t(kFrames); ++i)
      ASSERT_EQ(out.mChannels[c][i], mInput.mChannels[c][i - kOversamplingLatency])
          << "frame " << i;
}

TEST_F(RenderCommandTest, OversamplingAutomatedMidFileReportsItsLatencyThenZero)
{
  WriteInput(1);
  const AudioData out =
      Render("out.wav", {"--set", "0:oversampling=1", "--set", "6000:Oversampling=0"});
  EXPECT_EQ(out.Frames(), kFrames);
  EXPECT_NE(mRun.mErr.find("final latency 0 (reported: 64, 0)"), std::string::npos) << mRun.mErr;
}

// The host splits its block at a change, so the block after the split can be longer than any
// before; in the middle of a stream that changes no sample: a --set that sets the value the
// parameter has gives the same bits as none, at every block size.
TEST_F(RenderCommandTest, ASplitBlockChangesNoSample)
{
  WriteInput(2);
  for (const char* block : {"512", "513", "1024"})
  {
    SCOPED_TRACE(block);
    const AudioData plain =
        Render("plain.wav", {"--oversampling", "1", "--no-compensation", "--block", block});
    const AudioData split = Render("split.wav", {"--oversampling", "1", "--no-compensation",
                                                 "--block", block, "--set", "100:attack=0"});
    ASSERT_EQ(split.Frames(), kFrames);
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < size_t(kFrames); ++i)
        ASSERT_EQ(split.mChannels[c][i], plain.mChannels[c][i])
            << "channel " << c << ", frame " << i;
  }
}

TEST_F(RenderCommandTest, SavedStateRestoresTheSameRender)
{
  WriteInput(2);
  const AudioData first =
      Render("first.wav", {"--attack", "6.5", "--sustain", "-4", "--output", "-2", "--oversampling",
                           "1", "--save-state", PathOf("state.bin")});
  const AudioData restored = Render(
      "restored.wav", {"--load-state", PathOf("state.bin"), "--save-state", PathOf("again.bin")});
  const AudioData plain = Render("plain.wav");
  EXPECT_EQ(first.mChannels, restored.mChannels);
  EXPECT_GT(LargestDifference(first, plain), 0.01);

  // The options come after the restored state: they override what it holds.
  const AudioData overridden =
      Render("overridden.wav", {"--load-state", PathOf("state.bin"), "--oversampling", "0"});
  const AudioData direct =
      Render("direct.wav", {"--attack", "6.5", "--sustain", "-4", "--output", "-2"});
  EXPECT_EQ(overridden.mChannels, direct.mChannels);

  const std::vector<uint8_t> state = vunohost::ReadWholeFile(PathOf("state.bin"), 1024);
  EXPECT_EQ(state, vunohost::ReadWholeFile(PathOf("again.bin"), 1024));
  ASSERT_EQ(state.size(), 52u);
  const double expected[] = {6.5, -4.0, -2.0, 1.0, 1.0}; // little-endian float64 from byte 12
  for (int i = 0; i < 5; ++i)
  {
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 8 * i, sizeof(value));
    EXPECT_EQ(value, expected[i]) << "value " << i;
  }
}

// A file of no frames gets no render call for its audio: the settings at frame 0 still reach the
// plug-in, so that the saved state holds them, and the summary gives no speed.
TEST_F(RenderCommandTest, AFileOfNoFramesStillTakesTheSettingsAtFrameZero)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 0));
  const AudioData out = Render("out.wav", {"--attack", "6", "--oversampling", "1", "--set",
                                           "0:sustain=-3", "--save-state", PathOf("state.bin")});
  EXPECT_EQ(out.Frames(), 0);
  const std::vector<std::string> lines = Lines(mRun.mErr);
  ASSERT_EQ(lines.size(), 1u) << mRun.mErr;
  EXPECT_EQ(lines[0].rfind("vuno-host: 0 frames, 48000 Hz", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].find("real time"), std::string::npos) << lines[0];

  const std::vector<uint8_t> state = vunohost::ReadWholeFile(PathOf("state.bin"), 1024);
  ASSERT_EQ(state.size(), 52u);
  const double expected[] = {6.0, -3.0, 0.0, 1.0, 1.0};
  for (int i = 0; i < 5; ++i)
  {
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 8 * i, sizeof(value));
    EXPECT_EQ(value, expected[i]) << "value " << i;
  }
}

// A WAV or RF64 file whose header claims more audio than the file holds: the render takes what
// is there, with one warning naming both lengths.
TEST_F(RenderCommandTest, AFileCutShortRendersWhatItHoldsWithOneWarning)
{
  constexpr int kHeld = 4800;
  const struct
  {
    const char* mName;
    int64_t mExpectedFrames; // the writer's choice of container
  } cases[] = {{"riff.wav", kFrames}, {"rf64.wav", int64_t(1) << 31}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    mInput = TestSignal(1, kFrames);
    {
      vunohost::PendingFile file(PathOf(test.mName));
      vunohost::AudioWriter writer(file, 48000, 1, test.mExpectedFrames);
      const float* channels[] = {mInput.mChannels[0].data()};
      writer.Write(channels, kFrames);
      writer.Close();
      file.Commit();
    }
    const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(PathOf(test.mName), 1u << 20);
    const size_t data = std::string(bytes.begin(), bytes.end()).find("data");
    ASSERT_NE(data, std::string::npos);
    ASSERT_EQ(truncate(PathOf(test.mName).c_str(), off_t(data + 8 + kHeld * sizeof(float))), 0);

    mRun = RunHost({"render", PathOf(test.mName), PathOf("out.wav"), "--module", ModulePath()});
    ASSERT_EQ(mRun.mExitCode, 0) << mRun.mErr;
    const std::vector<std::string> lines = Lines(mRun.mErr);
    ASSERT_EQ(lines.size(), 2u) << mRun.mErr;
    EXPECT_EQ(lines[0], "vuno-host: warning: " + PathOf(test.mName) +
                            ": its header claims 12000 frames, but the " +
                            "file holds 4800; rendering those 4800");
    EXPECT_EQ(lines[1].rfind("vuno-host: 4800 frames", 0), 0u) << lines[1];
    EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).Frames(), kHeld);
  }
}

// OUT's bytes depend on IN and the settings alone: no chunk holds the time it was written
// (libsndfile's PEAK chunk would), so that two renders compare equal byte for byte.
TEST_F(RenderCommandTest, TheSameRenderGivesTheSameBytes)
{
  WriteInput(2);
  for (const char* container : {"WAV", "WAV with latency"})
  {
    SCOPED_TRACE(container);
    const std::vector<std::string> settings =
        container[3] ? std::vector<std::string>{"--oversampling", "1"} : std::vector<std::string>{};
    Render("first.wav", settings);
    Render("second.wav", settings);
    const std::vector<uint8_t> first = vunohost::ReadWholeFile(PathOf("first.wav"), 1u << 24);
    EXPECT_TRUE(first == vunohost::ReadWholeFile(PathOf("second.wav"), 1u << 24));
    std::vector<std::string> chunks;
    for (size_t at = 12; at + 8 <= first.size();)
    {
      const uint32_t size = uint32_t(first[at + 4]) | uint32_t(first[at + 5]) << 8 |
                            uint32_t(first[at + 6]) << 16 | uint32_t(first[at + 7]) << 24;
      chunks.emplace_back(first.begin() + long(at), first.begin() + long(at) + 4);
      at += 8 + size_t(size) + (size & 1);
    }
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "data"), 1);
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "PEAK"), 0);
  }
}

// The temporary file next to OUT has a longer name than OUT; it stays within the longest name
// the folder takes, without cutting a character in two.
TEST_F(RenderCommandTest, OutputsWithTheLongestNamesAreWritten)
{
  WriteInput(1);
  std::string accented;
  for (int i = 0; i < 127; ++i)
    accented += "\xC3\xA9"; // 254 bytes of U+00E9
  for (const std::string& name : {std::string(244, 'o'), std::string(251, 'o') + ".wav", accented})
  {
    SCOPED_TRACE(name.size());
    const std::vector<std::string> before = Listing();
    const AudioData out =
        Render(name, {"--save-state",
                      PathOf(name.substr(0, 238) + std::to_string(name.size()) + ".chunk")});
    EXPECT_EQ(out.Frames(), kFrames);
    EXPECT_EQ(Listing().size(), before.size() + 2); // OUT and the state, no temporary file
  }
}

TEST(SummaryLineTest, TheLineIsWholeAndHasNoSpeedForNoFrames)
{
  vunohost::RenderReport many;
  many.mFrames = 48000;
  many.mSampleRate = 48000;
  many.mChannels = 2;
  many.mComponent = "IEF2 (stereo)";
  many.mSeconds = 0.5;
  std::string reports;
  for (int i = 0; i < 300; ++i)
  {
    many.mLatencyReports.push_back(i % 2 ? 0 : 64);
    reports += std::string(i ? ", " : "") + (i % 2 ? "0" : "64");
  }
  vunohost::RenderReport none = many;
  none.mFrames = 0;
  none.mLatencyReports.clear();
  const struct
  {
    const vunohost::RenderReport& mReport;
    std::string mExpected;
  } cases[] = {
      {many, "vuno-host: 48000 frames, 48000 Hz, 2 channels, component IEF2 (stereo), final "
             "latency 0 (reported: " +
                 reports + "), 2.0x real time"},
      {none, "vuno-host: 0 frames, 48000 Hz, 2 channels, component IEF2 (stereo), final latency 0 "
             "(reported: none)"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(vunohost::SummaryLine(test.mReport), test.mExpected);
}

// A signal during a render: a non-zero exit, one line naming the signal, and no OUT, no saved
// state and no temporary file left.
TEST_F(RenderCommandTest, ASignalDuringARenderLeavesNoFile)
{
  // IN comes through a pipe that the test keeps open after the first part of the file, which
  // the pipe holds whole: once the host has made its outputs, the render is under way and
  // waits for the rest when the signal comes. (Feeding it more would make the test wait for
  // the render of what it fed, which a sanitizer's build takes long over.)
  WriteAudioFile(PathOf("source.wav"), TestSignal(1, 20 * 48000));
  const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(PathOf("source.wav"), 1u << 24);
  const size_t kFirstPart = 200000;
  const std::vector<std::string> before = Listing();
  const struct
  {
    int mSignal;
    const char* mName;
  } cases[] = {{SIGINT, "SIGINT"},
               {SIGTERM, "SIGTERM"},
               {SIGHUP, "SIGHUP"},
               {SIGQUIT, "SIGQUIT"},
               {SIGPIPE, "SIGPIPE"}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    int feed[2];
    ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
    ASSERT_GE(fcntl(feed[1], F_SETPIPE_SZ, int(kFirstPart)), int(kFirstPart));
    ASSERT_EQ(write(feed[1], bytes.data(), kFirstPart), ssize_t(kFirstPart));
    HostProcess host({"render", "/dev/stdin", PathOf("out.wav"), "--oversampling", "1",
                      "--save-state", PathOf("state.bin"), "--module", ModulePath()},
                     std::function<void()>(), feed[0]);
    close(feed[0]);
    const bool underWay = WaitUntil([&] { return !FilesHeldIn(host.Pid(), mFolder).empty(); });
    kill(host.Pid(), underWay ? test.mSignal : SIGKILL); // a host that is not under way ends
    close(feed[1]);
    ASSERT_TRUE(underWay) << "the render did not make its outputs";
    const HostRun run = host.Wait();
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(Lines(run.mErr),
              std::vector<std::string>{"vuno-host: error: interrupted by " +
                                       std::string(test.mName) + "; nothing was written"});
    EXPECT_EQ(Listing(), before);
  }
}

} // namespace
} // namespace vuno_test
