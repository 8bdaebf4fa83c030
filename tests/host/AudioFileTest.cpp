// The host's audio files: the container chosen for the size a render will write, without
// writing gigabytes to see it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
using vunohost::WavContainer;

constexpr int64_t kFourGiB = int64_t(1) << 32;

TEST(AudioFileTest, OutputsThatWouldPassFourGiBAreRF64)
{
  const struct
  {
    int64_t mFrames;
    int mChannels;
    WavContainer mExpected;
  } cases[] = {
      {0, 1, WavContainer::kWav},
      {48000, 2, WavContainer::kWav},
      {kFourGiB / 4 - (int64_t(2) << 20), 1, WavContainer::kWav}, // 8 MiB short of the limit
      {kFourGiB / 8 - (int64_t(1) << 20), 2, WavContainer::kWav},
      {kFourGiB / 4, 1, WavContainer::kRF64}, // exactly 4 GiB of samples
      {kFourGiB / 8, 2, WavContainer::kRF64},
      {537500000, 2, WavContainer::kRF64},                  // a 4.3 GB render
      {int64_t(24) * 3600 * 48000, 2, WavContainer::kRF64}, // a day at 48 kHz
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(std::to_string(test.mFrames) + " frames, " + std::to_string(test.mChannels) +
                 " channels");
    EXPECT_EQ(vunohost::ContainerFor(test.mFrames, test.mChannels), test.mExpected);
  }
}

class AudioWriterTest : public ScratchFolderTest
{
};

// The writer picks the container from the frames it expects, not from what it was given: a
// few frames expected to become a long file make an RF64 file that reads back whole.
TEST_F(AudioWriterTest, TheExpectedLengthChoosesTheContainer)
{
  const struct
  {
    int64_t mExpectedFrames;
    const char* mMagic;
  } cases[] = {{100, "RIFF"}, {kFourGiB / 8, "RF64"}};
  const vunohost::AudioData audio = TestSignal(2, 100);
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mMagic);
    const std::string path = PathOf(std::string(test.mMagic) + ".wav");
    {
      vunohost::PendingFile file(path);
      vunohost::AudioWriter writer(file, audio.mSampleRate, 2, test.mExpectedFrames);
      const float* channels[] = {audio.mChannels[0].data(), audio.mChannels[1].data()};
      writer.Write(channels, int(audio.Frames()));
      writer.Close();
      file.Commit();
    }
    const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(path, 1u << 20);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), test.mMagic);
    const vunohost::AudioData back = vunohost::ReadAudioFile(path);
    EXPECT_EQ(back.mSampleRate, audio.mSampleRate);
    EXPECT_EQ(back.mChannels, audio.mChannels);
  }
}

} // namespace
} // namespace vuno_test
