// vuno-host render of inputs that end before their header says, and of streams that cannot
// seek: rendered as far as they go, with one warning where a length was claimed, into the
// file a render of just those frames gives.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "HostTestSupport.h"
#include "InputFixtures.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

constexpr int kFrames = 12000;
constexpr uint32_t kOpenSize = 0xFFFFFFFFu;       // a size left open
constexpr uint32_t kSoxPlaceholder = 0x7FFFF000u; // what sox writes into a stream

AudioData FirstFrames(const AudioData& audio, int64_t frames)
{
  AudioData first = audio;
  for (auto& channel : first.mChannels)
    channel.resize(size_t(frames));
  return first;
}

class ShortInputTest : public ScratchFolderTest
{
protected:
  // A second of mono audio written by libsndfile in `format`, then cut to half its bytes
  // (unless `cutInHalf` is false). False when this libsndfile cannot write the format.
  bool WriteSecond(const std::string& name, int format, bool cutInHalf)
  {
    unlink(PathOf(name).c_str());
    if (!WriteSound(PathOf(name), format, 1, 48000)) return false;
    if (!cutInHalf) return true;
    struct stat status;
    EXPECT_EQ(stat(PathOf(name).c_str(), &status), 0);
    EXPECT_EQ(truncate(PathOf(name).c_str(), status.st_size / 2), 0);
    return true;
  }
  // What libsndfile decodes of a file before its data ends.
  static AudioData Decoded(const std::string& path)
  {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    AudioData audio;
    audio.mSampleRate = info.samplerate;
    audio.mChannels.assign(size_t(info.channels), {});
    std::vector<float> block(4096 * size_t(info.channels));
    for (sf_count_t got; file && (got = sf_readf_float(file, block.data(), 4096)) > 0;)
      for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c)
          audio.mChannels[size_t(c)].push_back(block[size_t(i * info.channels + c)]);
    if (file) sf_close(file);
    return audio;
  }
};

constexpr int kHeld = 4800;         // of a WAV stream that ends early
constexpr int64_t kWritten = 48000; // the frames of a file libsndfile writes

struct ShortInput
{
  const char* mName;
  // A WAV stream whose header gives this data size (0: a file libsndfile writes instead)...
  uint32_t mDataBytes;
  int mHeldFrames;
  // ... or a second in this libsndfile format, cut in half or whole.
  int mFormat;
  bool mCut;
  bool mThroughPipe;
  bool mWarned; // the header claims a length: kFrames for a stream, kWritten for a file
};

const ShortInput kShortInputs[] = {
    {"StreamWithSoxPlaceholder", kSoxPlaceholder, kFrames, 0, false, true, false},
    {"StreamWithLengthLeftOpen", kOpenSize, kFrames, 0, false, true, false},
    {"StreamThatEndsBeforeItsHeaderSays", kFrames * 8, kHeld, 0, false, true, true},
    {"OggVorbisStream", 0, 0, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false, true, false},
    {"StreamOfAiffCutShort", 0, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true, true, true},
    {"AiffFileCutShort", 0, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true, false, true},
    {"FlacFileCutShort", 0, 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, false, true},
    {"StreamOfFlacCutShort", 0, 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, true, true},
    {"Mp3FileCutShort", 0, 0, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true, false, true},
};

class ShortInputCaseTest : public ShortInputTest, public ::testing::WithParamInterface<ShortInput>
{
};

TEST_P(ShortInputCaseTest, IsRenderedAsFarAsItGoes)
{
  const ShortInput& test = GetParam();
  const AudioData signal = TestSignal(2, kFrames);
  const std::vector<std::string> options = {"--oversampling", "1",         "--block", "100",
                                            "--module",       ModulePath()};
  {
    std::string input; // for the pipe
    AudioData held;    // what the input holds
    std::string in = "/dev/stdin";
    if (test.mDataBytes != 0)
    {
      held = FirstFrames(signal, test.mHeldFrames);
      input = FloatWavBytes(held, test.mDataBytes);
    }
    else
    {
      const std::string file = PathOf("input");
      if (!WriteSecond("input", test.mFormat, test.mCut))
        FAIL() << "libsndfile cannot write the format here, so there is no fixture";
      held = Decoded(file);
      if (test.mThroughPipe)
      {
        const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(file, 1 << 20);
        input.assign(bytes.begin(), bytes.end());
      }
      else
        in = file;
    }
    const int64_t claimed = test.mDataBytes != 0 ? kFrames : kWritten;
    ASSERT_GT(held.Frames(), 0);
    if (test.mWarned)
    {
      ASSERT_LT(held.Frames(), claimed);
    }

    // The reference: just the frames held, from a plain file.
    WriteAudioFile(PathOf("held.wav"), held);
    std::vector<std::string> arguments = {"render", PathOf("held.wav"), PathOf("reference.wav")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const HostRun reference = RunHost(arguments);
    ASSERT_EQ(reference.mExitCode, 0) << reference.mErr;

    arguments = {"render", in, PathOf("out.wav")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const HostRun run = test.mThroughPipe ? RunHostFedWith(input, arguments) : RunHost(arguments);
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    // The host's own lines (a decoder may add lines of its own).
    std::vector<std::string> lines;
    for (const std::string& line : Lines(run.mErr))
      if (line.rfind("vuno-host: ", 0) == 0) lines.push_back(line);
    const std::string frames = std::to_string(held.Frames());
    ASSERT_EQ(lines.size(), test.mWarned ? 2u : 1u) << run.mErr;
    if (test.mWarned)
    {
      EXPECT_EQ(lines[0], "vuno-host: warning: " + in + ": its header claims " +
                              std::to_string(claimed) + " frames, but the file holds " + frames +
                              "; rendering those " + frames);
    }
    EXPECT_EQ(lines.back().rfind("vuno-host: " + frames + " frames", 0), 0u) << lines.back();

    const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(PathOf("out.wav"), 1 << 20);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF"); // a WAV file, not RF64
    EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).mChannels,
              vunohost::ReadAudioFile(PathOf("reference.wav")).mChannels);
  }
}

INSTANTIATE_TEST_SUITE_P(ShortInput, ShortInputCaseTest, ::testing::ValuesIn(kShortInputs),
                         [](const ::testing::TestParamInfo<ShortInput>& input)
                         { return std::string(input.param.mName); });

} // namespace
} // namespace vuno_test
