// vuno-host render of the formats it reads: the same bytes give the same frames, lines and exit
// code however IN arrives (named, redirected, piped, a FIFO, a descriptor's path), whole, cut or
// damaged; every other format is refused before a decoder sees it; a streaming writer's
// placeholder is no length; nothing but IN is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostTestSupport.h"
#include "InputFixtures.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

constexpr int kFrames = 4800;

// The host's own lines of its stderr, with IN's path as "IN" (a decoder may print its own).
std::vector<std::string> HostLines(const HostRun& run, const std::string& in)
{
  std::vector<std::string> lines;
  for (std::string line : Lines(run.mErr))
  {
    if (line.rfind("vuno-host: ", 0) != 0) continue;
    for (size_t at; !in.empty() && (at = line.find(in)) != std::string::npos;)
      line.replace(at, in.size(), "IN");
    // The summary's speed differs from run to run.
    const size_t speed = line.find(", final latency");
    if (speed != std::string::npos && line.find(" real time") != std::string::npos)
      line.resize(speed);
    lines.push_back(line);
  }
  return lines;
}

// Waits for the host at most 5 s, then kills it: a host that hangs fails the case.
HostRun WaitBounded(HostProcess& host)
{
  const bool ended = EndsWithin(host.Pid(), std::chrono::seconds(5));
  HostRun run = host.Wait();
  if (!ended) run.mErr += "(still running after 5 s)\n";
  return run;
}

// Writes the bytes into `fd` on a thread of its own, then closes it.
std::thread Feed(int fd, std::string bytes)
{
  return std::thread(
      [fd, bytes = std::move(bytes)]
      {
        HoldOffPipeSignalForThisThread();
        WriteFully(fd, bytes.data(), bytes.size());
        close(fd);
      });
}

enum class Arrival
{
  kNamed,
  kRedirected,     // < f, read as /dev/stdin
  kPiped,          // cat f |, read as /dev/stdin
  kFifo,           // a FIFO that cat f > fifo fills
  kDescriptorPath, // <(cat f): a pipe named by its descriptor's path
};

const struct
{
  Arrival mArrival;
  const char* mName;
} kArrivals[] = {
    {Arrival::kNamed, "named"},
    {Arrival::kRedirected, "redirected"},
    {Arrival::kPiped, "piped"},
    {Arrival::kFifo, "a FIFO"},
    {Arrival::kDescriptorPath, "a descriptor's path"},
};

class InputFormatTest : public ScratchFolderTest
{
protected:
  std::vector<std::string> Render(const std::string& in, const std::string& out,
                                  const std::vector<std::string>& options = {}) const
  {
    std::vector<std::string> arguments = {"render", in, out, "--block", "256"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--module", ModulePath()});
    return arguments;
  }

  // The host rendering `file` (whose bytes are `bytes`) into `out`, IN arriving as asked; IN's
  // path as the host was given it goes to `in`.
  HostRun RunArriving(Arrival arrival, const std::string& file, const std::string& out,
                      std::string& in, const std::vector<std::string>& options = {})
  {
    const std::string bytes = FileBytes(file);
    if (arrival == Arrival::kNamed)
    {
      in = file;
      HostProcess host(Render(in, out, options));
      return WaitBounded(host);
    }
    if (arrival == Arrival::kRedirected)
    {
      in = "/dev/stdin";
      const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      HostProcess host(Render(in, out, options), std::function<void()>(), fd);
      close(fd);
      return WaitBounded(host);
    }
    if (arrival == Arrival::kFifo)
    {
      in = PathOf("in.fifo");
      unlink(in.c_str());
      if (mkfifo(in.c_str(), 0600) != 0) return {};
      HostProcess host(Render(in, out, options));
      // The host opens it without waiting; the writer waits for that open, within a bound.
      const int fd = OpenFifoWriter(in, host.Pid());
      std::thread writer = fd >= 0 ? Feed(fd, bytes) : std::thread();
      HostRun run = WaitBounded(host);
      if (writer.joinable()) writer.join();
      unlink(in.c_str());
      return run;
    }
    in = arrival == Arrival::kPiped ? "/dev/stdin" : "/dev/fd/0";
    int feed[2];
    if (pipe2(feed, O_CLOEXEC) != 0) return {};
    HostProcess host(Render(in, out, options), std::function<void()>(), feed[0]);
    close(feed[0]);
    std::thread writer = Feed(feed[1], bytes);
    HostRun run = WaitBounded(host);
    writer.join();
    return run;
  }
};

// ---- the same bytes, the same result

struct FormatCase
{
  const char* mName;
  int mFormat;
  int mChannels;
  int mSampleRate;
};

const FormatCase kFormats[] = {
    {"Wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000},
    {"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000},
    {"WavMuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 48000},
    {"WavExtensible24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 48000},
    {"WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 48000},
    {"WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 48000},
    {"WavGsm", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000},
    {"RF64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 48000},
    {"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 48000},
    {"Aiff16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000},
    {"AifcFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 48000},
    {"Caf24", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 2, 48000},
    {"Au16", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2, 48000},
    {"AuALaw", SF_FORMAT_AU | SF_FORMAT_ALAW, 1, 48000},
    {"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000},
    {"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000},
    {"Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 48000},
};

class SameBytesTest : public InputFormatTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Whole, cut in its header, cut in its data, or damaged in its middle: every way of arrival
// gives the exit code, the host's lines and the frames of the named file.
TEST_P(SameBytesTest, EveryArrivalGivesTheResultOfTheNamedFile)
{
  const FormatCase& format = GetParam();
  const std::string whole = PathOf("whole");
  ASSERT_TRUE(WriteSound(whole, format.mFormat, format.mChannels, kFrames, format.mSampleRate))
      << "libsndfile cannot write the fixture";
  const std::string bytes = FileBytes(whole);
  const struct
  {
    const char* mName;
    std::string mBytes;
  } states[] = {
      {"whole", bytes},
      {"cut in its header", bytes.substr(0, 20)},
      {"cut in its data", bytes.substr(0, bytes.size() / 2)},
      {"damaged in its middle",
       [&bytes]
       {
         std::string damaged = bytes;
         for (size_t i = 0; i < 64; ++i)
           damaged[damaged.size() / 2 + i] ^= char(0xA5);
         return damaged;
       }()},
  };
  for (const auto& state : states)
  {
    SCOPED_TRACE(state.mName);
    const std::string file = PathOf("input");
    PutFile(file, state.mBytes);
    std::string in;
    const HostRun named = RunArriving(Arrival::kNamed, file, PathOf("named.wav"), in);
    const std::vector<std::string> namedLines = HostLines(named, in);
    if (std::string(state.mName) == "whole")
    {
      ASSERT_EQ(named.mExitCode, 0) << named.mErr; // every format on the list is read
      EXPECT_EQ(namedLines.size(), 1u) << named.mErr;
    }
    ASSERT_FALSE(namedLines.empty()) << named.mErr;
    std::optional<AudioData> namedAudio;
    if (named.mExitCode == 0) namedAudio = vunohost::ReadAudioFile(PathOf("named.wav"));
    for (const auto& arrival : kArrivals)
    {
      if (arrival.mArrival == Arrival::kNamed) continue;
      SCOPED_TRACE(arrival.mName);
      const std::string out = PathOf("arrived.wav");
      const HostRun run = RunArriving(arrival.mArrival, file, out, in);
      EXPECT_EQ(run.mExitCode, named.mExitCode) << run.mErr;
      EXPECT_EQ(HostLines(run, in), namedLines) << run.mErr;
      EXPECT_EQ(run.mOut, named.mOut);
      struct stat status;
      const bool written = stat(out.c_str(), &status) == 0;
      EXPECT_EQ(written, namedAudio.has_value());
      if (written && namedAudio)
      {
        EXPECT_EQ(vunohost::ReadAudioFile(out).mChannels, namedAudio->mChannels);
      }
      unlink(out.c_str());
    }
    unlink(PathOf("named.wav").c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SameBytesTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& input)
                         { return std::string(input.param.mName); });

// ---- formats refused

// What libsndfile reads but the host does not is refused before a decoder sees it, named or
// piped: one line, exit 1, nothing on stdout, nothing written. (SDS spun past every signal
// and printed on stdout; PAF, VOC and HTK rendered named and failed piped.)
TEST_F(InputFormatTest, AFormatOffTheListIsRefusedBeforeAnyDecoder)
{
  const struct
  {
    const char* mName;
    int mFormat;
    int mChannels;
    int mCutTo; // bytes kept, 0 for all
    const char* mReason;
  } cases[] = {
      {"SDS", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1, 0,
       "it is an SDS (MIDI sample dump) file, a format the host does not read"},
      {"SDS header", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1, 21,
       "it is an SDS (MIDI sample dump) file, a format the host does not read"},
      {"PAF 24-bit", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 2, 0,
       "it is a PAF file, a format the host does not read"},
      {"VOC 8-bit stereo", SF_FORMAT_VOC | SF_FORMAT_PCM_U8, 2, 0,
       "it is a VOC file, a format the host does not read"},
      {"AVR", SF_FORMAT_AVR | SF_FORMAT_PCM_16, 1, 0,
       "it is an AVR file, a format the host does not read"},
      {"IRCAM", SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 2, 0,
       "it is an IRCAM file, a format the host does not read"},
      {"NIST", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 2, 0,
       "it is a NIST file, a format the host does not read"},
      {"MAT5", SF_FORMAT_MAT5 | SF_FORMAT_PCM_16, 2, 0,
       "it is a MAT5 file, a format the host does not read"},
      {"PVF", SF_FORMAT_PVF | SF_FORMAT_PCM_16, 1, 0,
       "it is a PVF file, a format the host does not read"},
      {"XI", SF_FORMAT_XI | SF_FORMAT_DPCM_16, 1, 0,
       "it is an XI file, a format the host does not read"},
      {"WVE", SF_FORMAT_WVE | SF_FORMAT_ALAW, 1, 0,
       "it is a WVE file, a format the host does not read"},
      {"8SVX", SF_FORMAT_SVX | SF_FORMAT_PCM_16, 1, 0,
       "it is an IFF/16SV file, a format the host does not read"},
      {"HTK", SF_FORMAT_HTK | SF_FORMAT_PCM_16, 1, 0, "not an audio file in a supported format"},
      {"MAT4", SF_FORMAT_MAT4 | SF_FORMAT_PCM_16, 2, 0, "not an audio file in a supported format"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string file = PathOf("input");
    unlink(file.c_str());
    ASSERT_TRUE(WriteSound(file, test.mFormat, test.mChannels, kFrames, 8000))
        << "libsndfile cannot write the fixture";
    if (test.mCutTo > 0) PutFile(file, FileBytes(file).substr(0, size_t(test.mCutTo)));
    const std::vector<std::string> before = Listing();
    for (const Arrival arrival : {Arrival::kNamed, Arrival::kPiped})
    {
      SCOPED_TRACE(arrival == Arrival::kNamed ? "named" : "piped");
      std::string in;
      const HostRun run = RunArriving(arrival, file, PathOf("out.wav"), in);
      EXPECT_EQ(run.mExitCode, 1) << run.mErr;
      EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: cannot read " + in +
                                                          ": " + test.mReason});
      EXPECT_EQ(run.mOut, "");
      EXPECT_EQ(Listing(), before);
    }
  }
}

// ---- lengths a header states, and those it leaves open

// A streaming writer's placeholder, a size left open and a file never closed state no length:
// the input is read to its end, with no warning, and a change near its start is no change
// past its end; a header's chunks past the kept first MiB are read forward, a second data
// chunk is not audio, and a 64-bit size past any file's is no count. Named and piped alike.
TEST_F(InputFormatTest, ALengthLeftOpenIsReadToTheEndAlike)
{
  const AudioData audio = TestSignal(2, kFrames);
  // A WAV of 16-bit stereo frames of `audio` (`frames` of them) whose data chunk says
  // `dataBytes`, after `before` (chunks), with `after` following the audio.
  const auto wav = [&audio](int bits, int channels, uint64_t dataBytes, uint32_t riffBytes,
                            const std::string& before, const std::string& after, bool rf64)
  {
    const int sampleBytes = bits / 8;
    std::string bytes = rf64 ? "RF64" : "RIFF";
    PutInteger(bytes, riffBytes, 4);
    bytes += "WAVE";
    if (rf64)
    {
      bytes += "ds64";
      PutInteger(bytes, 28, 4);
      PutInteger(bytes, 0, 8);         // the RIFF size
      PutInteger(bytes, dataBytes, 8); // the data size
      PutInteger(bytes, 0, 8);         // the sample count
      PutInteger(bytes, 0, 4);         // no table
    }
    bytes += "fmt ";
    PutInteger(bytes, 16, 4);
    PutInteger(bytes, 1, 2); // PCM
    PutInteger(bytes, uint64_t(channels), 2);
    PutInteger(bytes, 48000, 4);
    PutInteger(bytes, uint64_t(48000 * channels * sampleBytes), 4);
    PutInteger(bytes, uint64_t(channels * sampleBytes), 2);
    PutInteger(bytes, uint64_t(bits), 2);
    bytes += before;
    bytes += "data";
    PutInteger(bytes, rf64 ? 0xFFFFFFFFu : dataBytes, 4);
    for (int64_t i = 0; i < audio.Frames(); ++i)
      for (int c = 0; c < channels; ++c)
      {
        const int32_t sample = int32_t(audio.mChannels[size_t(c)][size_t(i)] * 8388607.0f);
        PutInteger(bytes, uint32_t(sample) >> (24 - bits), sampleBytes);
      }
    return bytes + after;
  };
  std::string junk = "JUNK";
  PutInteger(junk, 2u << 20, 4);
  junk += std::string(2u << 20, '\0');
  std::string second = "data";
  PutInteger(second, 400, 4);
  second += std::string(400, '\x55');
  const struct
  {
    const char* mName;
    std::string mBytes;
    int64_t mFrames;
  } cases[] = {
      {"sox's placeholder, 24-bit stereo", wav(24, 2, 0x7FFFEFFCu, 0x7FFFF020u, "", "", false),
       kFrames},
      {"sox's placeholder, 24-bit mono", wav(24, 1, 0x7FFFEFFFu, 0x7FFFF023u, "", "", false),
       kFrames},
      {"arecord's placeholder", wav(16, 2, 0x80000000u, 0x80000024u, "", "", false), kFrames},
      {"a size left open", wav(16, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, "", "", false), kFrames},
      {"a file never closed", wav(16, 2, 0, 8, "", "", false), kFrames},
      {"2 MiB of chunks before the data", wav(16, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, junk, "", false),
       kFrames},
      {"a second data chunk", wav(16, 2, kFrames * 4, 0xFFFFFFFFu, "", second, false), kFrames},
      {"an RF64 size past 2^63", wav(16, 2, (uint64_t(1) << 63) + 16, 0xFFFFFFFFu, "", "", true),
       kFrames},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string file = PathOf("input");
    PutFile(file, test.mBytes);
    std::optional<AudioData> named;
    for (const Arrival arrival : {Arrival::kNamed, Arrival::kPiped})
    {
      SCOPED_TRACE(arrival == Arrival::kNamed ? "named" : "piped");
      std::string in;
      const HostRun run =
          RunArriving(arrival, file, PathOf("out.wav"), in, {"--set", "100:attack=3"});
      EXPECT_EQ(run.mExitCode, 0) << run.mErr;
      const std::vector<std::string> lines = HostLines(run, in);
      EXPECT_EQ(lines.size(), 1u) << run.mErr; // the summary alone
      if (run.mExitCode != 0 || lines.size() != 1) continue;
      EXPECT_EQ(lines[0].rfind("vuno-host: " + std::to_string(test.mFrames) + " frames", 0), 0u)
          << lines[0];
      const AudioData out = vunohost::ReadAudioFile(PathOf("out.wav"));
      if (named)
      {
        EXPECT_EQ(out.mChannels, named->mChannels);
      }
      named = out;
      unlink(PathOf("out.wav").c_str());
    }
  }
}

// An AU whose size a stream leaves open, and a GSM WAV with sox's placeholder (read from a
// copy), have the length of what they hold, not a count libsndfile makes up for a stream.
TEST_F(InputFormatTest, AStreamOfAnotherContainerHasTheLengthOfItsBytes)
{
  const struct
  {
    const char* mName;
    int mFormat;
    int mChannels;
    int mSampleRate;
    size_t mSizeAt; // where the header's data size lies
    uint32_t mSize; // and what it becomes
  } cases[] = {
      {"an AU with its size left open", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2, 48000, 8, 0xFFFFFFFFu},
      {"a GSM WAV with sox's placeholder", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 0,
       0x7FFFEFC2u},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string file = PathOf("input");
    unlink(file.c_str());
    ASSERT_TRUE(WriteSound(file, test.mFormat, test.mChannels, kFrames, test.mSampleRate));
    std::string bytes = FileBytes(file);
    const HostRun whole = RunHost(Render(file, PathOf("whole.wav")));
    ASSERT_EQ(whole.mExitCode, 0) << whole.mErr;
    const size_t at = test.mSizeAt > 0 ? test.mSizeAt : bytes.find("data") + 4;
    for (int i = 0; i < 4; ++i) // AU is big-endian, WAV little
      bytes[at + size_t(i)] = char(uint8_t(test.mSize >> (test.mSizeAt > 0 ? 8 * (3 - i) : 8 * i)));
    PutFile(file, bytes);
    for (const Arrival arrival : {Arrival::kNamed, Arrival::kPiped})
    {
      SCOPED_TRACE(arrival == Arrival::kNamed ? "named" : "piped");
      std::string in;
      const HostRun run =
          RunArriving(arrival, file, PathOf("out.wav"), in, {"--set", "100:attack=3"});
      ASSERT_EQ(run.mExitCode, 0) << run.mErr;
      EXPECT_EQ(HostLines(run, in), HostLines(whole, PathOf("input"))) << run.mErr;
      EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).Frames(),
                vunohost::ReadAudioFile(PathOf("whole.wav")).Frames());
      unlink(PathOf("out.wav").c_str());
    }
  }
}

// ---- decoders that stop before the input's end

// A decoder that stops in the middle of an MP3 without a word (damaged frames, no Xing tag to
// state the length) has lost the rest: an error. A FLAC holding more than its STREAMINFO total
// is rendered whole, and the warning says that it held more.
TEST_F(InputFormatTest, ADecoderThatStopsEarlySaysSo)
{
  ASSERT_TRUE(WriteSound(PathOf("long.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2,
                         20 * 44100, 44100));
  const std::string mp3 = FileBytes(PathOf("long.mp3"));
  const size_t tag = mp3.find("Xing");
  ASSERT_LT(tag, 64u);
  for (int k = 0; k < 6; ++k)
  {
    std::string damaged = mp3;
    damaged.replace(tag, 4, std::string(4, '\0'));
    const size_t middle = mp3.size() / 2 + size_t(k) * 977;
    for (size_t i = 0; i < 2000; ++i)
      damaged[middle + i] ^= char(0xA5);
    PutFile(PathOf("damaged" + std::to_string(k) + ".mp3"), damaged);
  }

  ASSERT_TRUE(WriteSound(PathOf("long.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 2 * kFrames));
  std::string flac = FileBytes(PathOf("long.flac"));
  // STREAMINFO's total samples: the low 36 bits of bytes 21 to 25.
  flac[21] = char(flac[21] & 0xF0);
  for (int i = 0; i < 4; ++i)
    flac[22 + size_t(i)] = char(uint8_t(uint32_t(kFrames) >> (8 * (3 - i))));
  PutFile(PathOf("more.flac"), flac);

  const struct
  {
    const char* mName;
    int mExitCode;
    std::string mLine;
  } cases[] = {
      {"damaged0.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"damaged1.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"damaged2.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"damaged3.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"damaged4.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"damaged5.mp3", 1, "vuno-host: error: cannot read IN: the decoder stopped at frame "},
      {"more.flac", 0,
       "vuno-host: warning: IN: its header states 4800 frames, but the file holds 9600; "
       "rendering those 9600"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    for (const Arrival arrival : {Arrival::kNamed, Arrival::kPiped})
    {
      SCOPED_TRACE(arrival == Arrival::kNamed ? "named" : "piped");
      std::string in;
      const HostRun run = RunArriving(arrival, PathOf(test.mName), PathOf("out.wav"), in);
      EXPECT_EQ(run.mExitCode, test.mExitCode) << run.mErr;
      const std::vector<std::string> lines = HostLines(run, in);
      EXPECT_EQ(lines.size(), test.mExitCode == 0 ? 2u : 1u) << run.mErr;
      if (lines.empty()) continue;
      EXPECT_EQ(lines[0].rfind(test.mLine, 0), 0u) << lines[0];
      unlink(PathOf("out.wav").c_str());
    }
  }
}

// ---- nothing but IN is read

// libsndfile looked for a resource fork "._" in the current folder beside an MP3 it was given
// through virtual I/O: a file there broke every MP3, a FIFO there blocked. A tiny MP3 is no
// audio, not a missing file.
TEST_F(InputFormatTest, OnlyInIsRead)
{
  ASSERT_TRUE(WriteSound(PathOf("in.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, kFrames));
  PutFile(PathOf("tiny.mp3"), FileBytes(PathOf("in.mp3")).substr(0, 200));
  const std::string folder = mFolder;
  const char* folderPath = folder.c_str();
  const auto inFolder = [folderPath] { (void)!chdir(folderPath); };
  const struct
  {
    const char* mName;
    bool mFifo;
    const char* mInput;
    int mExitCode;
  } cases[] = {
      {"a file named ._", false, "in.mp3", 0},
      {"a FIFO named ._", true, "in.mp3", 0},
      {"a tiny MP3", false, "tiny.mp3", 1},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string fork = PathOf("._");
    unlink(fork.c_str());
    if (test.mFifo)
    {
      ASSERT_EQ(mkfifo(fork.c_str(), 0600), 0);
    }
    else
      PutFile(fork, "not a resource fork");
    HostProcess host(Render(PathOf(test.mInput), PathOf("out.wav")), inFolder);
    const HostRun run = WaitBounded(host);
    EXPECT_EQ(run.mExitCode, test.mExitCode) << run.mErr;
    const std::vector<std::string> lines = HostLines(run, PathOf(test.mInput));
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    if (test.mExitCode == 0)
    {
      EXPECT_EQ(lines[0].rfind("vuno-host: " + std::to_string(kFrames) + " frames", 0), 0u)
          << lines[0];
    }
    else
    {
      EXPECT_EQ(lines[0],
                "vuno-host: error: cannot read IN: no MP3 audio could be decoded from it");
    }
    unlink(PathOf("out.wav").c_str());
  }
}

// ---- descriptors and the copy's folder

// IN naming a descriptor the host was given is read through it (a socket has no path to open
// again); one of the host's own (close-on-exec) is no input.
TEST_F(InputFormatTest, ADescriptorIsReadThroughItself)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, kFrames));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  HostProcess host(Render("/dev/stdin", PathOf("out.wav")), std::function<void()>(), pair[0]);
  close(pair[0]);
  std::thread writer = Feed(pair[1], FileBytes(PathOf("in.wav")));
  const HostRun run = WaitBounded(host);
  writer.join();
  EXPECT_EQ(run.mExitCode, 0) << run.mErr;
  EXPECT_EQ(HostLines(run, "").size(), 1u) << run.mErr;

  int own[2];
  ASSERT_EQ(pipe2(own, O_CLOEXEC), 0);
  close(own[1]);
  const std::string path = "/dev/fd/" + std::to_string(own[0]);
  try
  {
    vunohost::AudioReader reader(path);
    ADD_FAILURE() << "a descriptor of the host's own was read";
  }
  catch (const vunohost::HostError& error)
  {
    EXPECT_EQ(std::string(error.what()), "cannot read " + path +
                                             ": vuno-host was given no descriptor " +
                                             std::to_string(own[0]));
  }
  close(own[0]);
}

// A stream that must be copied, with TMPDIR naming no folder: the message says so.
TEST_F(InputFormatTest, AMissingFolderForTheCopyIsNamed)
{
  ASSERT_TRUE(WriteSound(PathOf("in.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, kFrames));
  const std::string missing = PathOf("missing");
  const char* missingPath = missing.c_str();
  int feed[2];
  ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
  HostProcess host(
      Render("/dev/stdin", PathOf("out.wav")), [missingPath] { setenv("TMPDIR", missingPath, 1); },
      feed[0]);
  close(feed[0]);
  std::thread writer = Feed(feed[1], FileBytes(PathOf("in.flac")));
  const HostRun run = WaitBounded(host);
  writer.join();
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  EXPECT_EQ(Lines(run.mErr),
            std::vector<std::string>{"vuno-host: error: cannot read /dev/stdin: the folder for a "
                                     "copy of the stream (" +
                                     missing + ", TMPDIR) does not exist"});
}

} // namespace
} // namespace vuno_test
