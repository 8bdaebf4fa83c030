// Every option of vuno-host that takes a number reads it by the same rule and refuses what is
// not one with the same message; values outside what an option takes are named as such.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "HostTestSupport.h"
#include "Instance.h"

namespace vuno_test
{

namespace
{
class NumberOptionsTest : public ScratchFolderTest
{
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    WriteAudioFile(PathOf("in.wav"), TestSignal(2, 2400));
  }

  // Runs the command with the module; expects one error line and exit code 2, and no file.
  std::string UsageErrorOf(std::vector<std::string> arguments)
  {
    const std::vector<std::string> before = Listing();
    arguments.insert(arguments.end(), {"--module", ModulePath()});
    const HostRun run = RunHost(arguments);
    EXPECT_EQ(run.mExitCode, 2) << run.mErr;
    EXPECT_EQ(Listing(), before);
    const std::vector<std::string> lines = Lines(run.mErr);
    EXPECT_EQ(lines.size(), 1u) << run.mErr;
    return lines.empty() ? "" : lines[0];
  }

  std::vector<std::string> Render(const std::vector<std::string>& options)
  {
    std::vector<std::string> arguments = {"render", PathOf("in.wav"), PathOf("out.wav")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
  }
};

// Blanks, hexadecimal, C's infinities and NaNs: read one way by one option and another way by
// the next, until every option read numbers alike.
TEST_F(NumberOptionsTest, WhatIsNotADecimalNumberIsRefusedAlikeByEveryOption)
{
  const char* const notNumbers[] = {" 6", "6 ", "0x6", "0x1p3", "inf", "nan", "6dB", "1,5"};
  for (const std::string text : notNumbers)
  {
    const struct
    {
      std::vector<std::string> mArguments;
      std::string mOption; // as the message names it
    } options[] = {
        {Render({"--attack", text}), "--attack"},
        {Render({"--sustain", text}), "--sustain"},
        {Render({"--output", text}), "--output"},
        {Render({"--bypass", text}), "--bypass"},
        {Render({"--oversampling", text}), "--oversampling"},
        {Render({"--set", "10:attack=" + text}), "--set 10:attack=" + text},
        {Render({"--set", "10:master-bypass=" + text}), "--set 10:master-bypass=" + text},
        {{"editor", "--scale", text, "--screenshot", PathOf("s.png")}, "--scale"},
    };
    for (const auto& option : options)
    {
      SCOPED_TRACE(option.mOption + " \"" + text + "\"");
      EXPECT_EQ(UsageErrorOf(option.mArguments),
                "vuno-host: error: " + option.mOption + ": \"" + text + "\" is not a number");
    }
  }
}

// Frames, blocks and DPI are counted: a sign and digits, nothing else.
TEST_F(NumberOptionsTest, WhatIsNotAWholeNumberIsRefusedAlikeByEveryCount)
{
  const char* const notWhole[] = {" 64", "64 ", "0x10", "64.0", "6.4e1", "inf", "nan", "1,5"};
  for (const std::string text : notWhole)
  {
    const struct
    {
      std::vector<std::string> mArguments;
      std::string mMessage;
    } options[] = {
        {Render({"--block", text}), "--block: \"" + text + "\" is not a whole number"},
        {{"editor", "--dpi", text, "--screenshot", PathOf("s.png")},
         "--dpi: \"" + text + "\" is not a whole number"},
        {Render({"--set", text + ":attack=1"}),
         "--set " + text + ":attack=1: the frame must be a whole number of frames from 0"},
    };
    for (const auto& option : options)
    {
      SCOPED_TRACE(option.mMessage);
      EXPECT_EQ(UsageErrorOf(option.mArguments), "vuno-host: error: " + option.mMessage);
    }
  }
}

// Numbers that are numbers, but not ones the option takes: the message names the value and
// why, never "not a number".
TEST_F(NumberOptionsTest, NumbersOutsideWhatAnOptionTakesAreNamed)
{
  const std::string big = "99999999999999999999"; // 20 digits: beyond int64_t
  const struct
  {
    std::vector<std::string> mArguments;
    std::string mMessage;
  } cases[] = {
      {Render({"--attack", "1e309"}), "1e309 is outside the range of Attack, -15 to 15"},
      {Render({"--set", "10:sustain=-1e309"}), "-1e309 is outside the range of Sustain"},
      {Render({"--set", big + ":attack=1"}),
       "--set " + big + ":attack=1: the frame " + big + " is too large"},
      {Render({"--set", "-1:attack=1"}), "the frame must be a whole number of frames from 0"},
      {Render({"--block", big}), "--block: " + big + " is too large"},
      {Render({"--block", "100000"}), "--block 100000: the block size must be 1 to 8192"},
      {Render({"--set", "10:master-bypass=0.3"}),
       "0.3 is not a value of Master Bypass, which takes 0 or 1"},
      {Render({"--set", "10:master-bypass=2"}), "2 is outside the range of Master Bypass, 0 to 1"},
      {{"editor", "--dpi", big, "--screenshot", PathOf("s.png")},
       "--dpi: " + big + " is too large"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mMessage);
    const std::string line = UsageErrorOf(test.mArguments);
    EXPECT_NE(line.find(test.mMessage), std::string::npos) << line;
  }
}

// A sign, a point without digits after it, an exponent: the value is the number written, the
// double strtod makes of it, which reaches the plug-in normalised over Attack's range.
TEST_F(NumberOptionsTest, NumbersAsUsersWriteThemAreTheirValue)
{
  const struct
  {
    std::vector<std::string> mOptions;
    const char* mAttack; // as strtod reads it
  } cases[] = {
      {{"--attack", "+6"}, "6"},
      {{"--attack", "6."}, "6"},
      {{"--attack", "-.5"}, "-0.5"},
      {{"--attack", "6E-1"}, "0.6"},
      {{"--attack", "0.1"}, "0.1"},
      {{"--attack", "1e-3"}, "0.001"},
      {{"--attack", "-3.3333"}, "-3.3333"},
      {{"--set", "0:attack=14.99999999999999999"}, "14.99999999999999999"},
      {{"--set", "+0:attack=+1.5e1", "--block", "+64"}, "15"},
  };
  vunohost::HostParameter attack;
  attack.mMinimum = -15.0;
  attack.mMaximum = 15.0;
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mOptions[1]);
    std::vector<std::string> options = test.mOptions;
    options.insert(options.end(), {"--save-state", PathOf("state.bin"), "--module", ModulePath()});
    const HostRun run = RunHost(Render(options));
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    const std::vector<uint8_t> state = vunohost::ReadWholeFile(PathOf("state.bin"), 1024);
    ASSERT_EQ(state.size(), 52u);
    uint64_t saved = 0; // Attack, after the editor geometry
    std::memcpy(&saved, &state[12], sizeof(saved));
    const double expected =
        attack.Denormalize(attack.Normalize(std::strtod(test.mAttack, nullptr)));
    uint64_t expectedBits = 0;
    std::memcpy(&expectedBits, &expected, sizeof(expected));
    EXPECT_EQ(saved, expectedBits) << expected;
  }
}
} // namespace

} // namespace vuno_test
