// vuno-host render into outputs that are not plain files: a FIFO gets the finished file and
// stays a FIFO; a symbolic link stays a link and the file it leads to is replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FifoReader.h"
#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

class OutputNodeTest : public ScratchFolderTest
{
protected:
  void SetUp() override
  {
    // The base SetUp runs first, so PathOf has a scratch folder to resolve against.
    ScratchFolderTest::SetUp();
    // Render reads in.wav, so it must exist before the reference render below.
    WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4800));
    // The reference: the same render into plain files. Oversampling makes the render read its
    // raw output back to line it up, so that path is taken too.
    const HostRun run = Render(PathOf("reference.wav"), PathOf("reference.bin"));
    // A failed ASSERT in SetUp skips the test body, so neither test compares against a missing
    // reference.
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    mReferenceAudio = vunohost::ReadAudioFile(PathOf("reference.wav"));
    mReferenceState = vunohost::ReadWholeFile(PathOf("reference.bin"), 1024);
  }

  HostRun Render(const std::string& out, const std::string& state)
  {
    // Both tests go through this one call, so their outputs are made with the same settings as the
    // reference and can be compared with it.
    return RunHost({"render", PathOf("in.wav"), out, "--attack", "6", "--oversampling", "1",
                    "--save-state", state, "--module", ModulePath()});
  }

  static bool IsLink(const std::string& path)
  {
    struct stat status;
    // lstat does not follow the link, so a link reports S_ISLNK here, where stat would report the
    // file it leads to.
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  }
  static std::string LinkText(const std::string& path)
  {
    std::error_code error;
    // The error_code overload returns an empty path instead of throwing, so a path that is not a
    // link gives an empty string.
    return std::filesystem::read_symlink(path, error).string();
  }

  AudioData mReferenceAudio;
  std::vector<uint8_t> mReferenceState;
};

TEST_F(OutputNodeTest, FifosGetTheFinishedFilesAndStayFifos)
{
  const std::string out = PathOf("out.fifo"), state = PathOf("state.fifo");
  ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(state.c_str(), 0600), 0);
  // This folder is checked to be empty at the end, so any temporary file the render leaves there
  // fails the test.
  const std::string temporaries = UseOwnTemporaryFolder();
  // The readers are opened before the render, so the host's opening of each FIFO for writing finds
  // a reader waiting.
  FifoReader audioReader(out), stateReader(state);
  ASSERT_TRUE(audioReader.Opened() && stateReader.Opened());
  const HostRun run = Render(out, state);
  const std::string audio = audioReader.Finish(), stateText = stateReader.Finish();
  EXPECT_EQ(run.mExitCode, 0) << run.mErr;

  struct stat status;
  // lstat checks the node itself: it must still be a FIFO, not a file put in its place.
  ASSERT_EQ(lstat(out.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_EQ(lstat(state.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  // The bytes go to a plain file because ReadAudioFile takes a path.
  std::ofstream(PathOf("received.wav"), std::ios::binary) << audio;
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(vunohost::ReadAudioFile(PathOf("received.wav")).mChannels, mReferenceAudio.mChannels);
  EXPECT_EQ(std::vector<uint8_t>(stateText.begin(), stateText.end()), mReferenceState);
  EXPECT_TRUE(NamesIn(temporaries).empty());
}

TEST_F(OutputNodeTest, SymbolicLinksStayAndTheirTargetsAreReplaced)
{
  const struct
  {
    const char* mName;
    bool mTargetsExist;
    bool mAbsolute;
    bool mChained; // out.wav -> middle.wav -> the target
  } cases[] = {
      {"relative links to files", true, false, false},
      {"relative links to nothing yet", false, false, false},
      {"absolute links", true, true, false},
      {"a chain of two links", true, false, true},
  };
  // Each case gets its own folder, so links and targets from earlier cases do not clash.
  int index = 0;
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string folder = PathOf("case" + std::to_string(index++));
    std::filesystem::create_directories(folder + "/sub");
    const std::string audioTarget = folder + "/sub/target.wav",
                      stateTarget = folder + "/sub/target.bin";
    if (test.mTargetsExist)
    {
      std::ofstream(audioTarget) << "old";
      std::ofstream(stateTarget) << "old";
    }
    // For absolute cases the folder is put in front, so "sub/target.wav" becomes folder +
    // "/sub/target.wav"; a relative text resolves against the link's own folder.
    const auto linkText = [&](const std::string& relative)
    { return test.mAbsolute ? folder + "/" + relative : relative; };
    const std::string out = folder + "/out.wav", state = folder + "/state.bin";
    if (test.mChained)
    {
      ASSERT_EQ(symlink(linkText("sub/target.wav").c_str(), (folder + "/middle.wav").c_str()), 0);
      ASSERT_EQ(symlink(linkText("middle.wav").c_str(), out.c_str()), 0);
    }
    else
      ASSERT_EQ(symlink(linkText("sub/target.wav").c_str(), out.c_str()), 0);
    ASSERT_EQ(symlink(linkText("sub/target.bin").c_str(), state.c_str()), 0);
    // The link texts are taken before the render, so the checks below show the links were left
    // untouched.
    const std::string outLink = LinkText(out), stateLink = LinkText(state);
    const std::vector<std::string> folderNames = NamesIn(folder);

    const HostRun run = Render(out, state);
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(IsLink(out));
    EXPECT_TRUE(IsLink(state));
    EXPECT_EQ(LinkText(out), outLink);
    EXPECT_EQ(LinkText(state), stateLink);
    EXPECT_EQ(vunohost::ReadAudioFile(audioTarget).mChannels, mReferenceAudio.mChannels);
    EXPECT_EQ(vunohost::ReadWholeFile(stateTarget, 1024), mReferenceState);
    // No temporary file left beside the links or the targets.
    EXPECT_EQ(NamesIn(folder), folderNames);
    // In the "nothing yet" case the render itself must create both targets here.
    EXPECT_EQ(NamesIn(folder + "/sub"), (std::vector<std::string>{"target.bin", "target.wav"}));
  }
}

} // namespace
} // namespace vuno_test
