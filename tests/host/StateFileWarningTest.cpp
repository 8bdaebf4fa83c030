// A --load-state file that does not hold the 52 bytes of a stored state (a WAV file given by
// mistake, a file cut short) is restored as the plug-in reads it, with the one warning that
// state show gives for it.
#include <gtest/gtest.h>

#include <fstream>

#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
class StateFileWarningTest : public ScratchFolderTest
{
protected:
  void WriteFile(const std::string& name, const std::string& bytes)
  {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // The warning lines of a command's stderr.
  static std::vector<std::string> Warnings(const std::string& errors)
  {
    std::vector<std::string> warnings;
    for (const std::string& line : Lines(errors))
      if (line.rfind("vuno-host: warning: ", 0) == 0) warnings.push_back(line);
    return warnings;
  }
};

TEST_F(StateFileWarningTest, RenderAndStateShowWarnAlikeAboutAFileThatIsNoState)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 2400));
  WriteAudioFile(PathOf("song.wav"), TestSignal(1, 100));
  const size_t songBytes = vunohost::ReadWholeFile(PathOf("song.wav"), 1u << 20).size();
  WriteFile("short.bin", std::string(20, '\0'));
  WriteFile("empty.bin", "");
  WriteFile("state.bin", std::string(52, '\0'));
  const struct
  {
    const char* mFile;
    std::string mWarning; // after the path; empty for none
  } cases[] = {
      {"song.wav",
       " holds " + std::to_string(songBytes) + " bytes, not 52; the bytes after 52 are ignored"},
      {"short.bin", " holds 20 bytes, not 52; reading what it holds"},
      {"empty.bin", " holds 0 bytes, not 52; reading what it holds"},
      {"state.bin", ""},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mFile);
    const std::string file = PathOf(test.mFile);
    const std::vector<std::string> expected =
        test.mWarning.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"vuno-host: warning: " + file + test.mWarning};
    const HostRun render = RunHost({"render", PathOf("in.wav"), PathOf("out.wav"), "--load-state",
                                    file, "--module", ModulePath()});
    EXPECT_EQ(render.mExitCode, 0) << render.mErr;
    EXPECT_EQ(Warnings(render.mErr), expected) << render.mErr;
    EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).Frames(), 2400);

    const HostRun show = RunHost({"state", "show", file, "--module", ModulePath()});
    EXPECT_EQ(show.mExitCode, 0) << show.mErr;
    EXPECT_EQ(Warnings(show.mErr), expected) << show.mErr;
  }
}
} // namespace

} // namespace vuno_test
