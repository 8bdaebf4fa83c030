// vuno-host render of IN as it comes: a file, a pipe or a FIFO give the same frames, a length
// is claimed only where the container states one, a decoder's error before the end is an
// error, a stream is read to its end past a placeholder's length, and a signal ends every
// wait for IN's bytes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostTestSupport.h"
#include "InputFixtures.h"
#include "Sanitized.h"
#include "WaitUntil.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

// Writes `bytes` into `fd` and closes it, on a thread of its own with SIGPIPE held off, so that
// a reader that goes away ends the writing instead of the test.
std::thread Feed(int fd, std::string bytes, int waitBeforeMilliseconds = 0)
{
  return std::thread(
      [fd, bytes = std::move(bytes), waitBeforeMilliseconds]
      {
        HoldOffPipeSignalForThisThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitBeforeMilliseconds));
        WriteFully(fd, bytes.data(), bytes.size());
        close(fd);
      });
}

// The host's own lines of its stderr (a decoder may print lines of its own).
std::vector<std::string> HostLines(const HostRun& run)
{
  std::vector<std::string> lines;
  for (const std::string& line : Lines(run.mErr))
    if (line.rfind("vuno-host: ", 0) == 0) lines.push_back(line);
  return lines;
}

// True when vuno-host (past its exec) has a descriptor of its own that leads to `target` (a
// path, or "pipe:[inode]").
bool HasOpen(pid_t pid, const std::string& target)
{
  char program[4096];
  const ssize_t programLength =
      readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), program, sizeof(program) - 1);
  if (programLength <= 0 || std::string(program, size_t(programLength)) != VUNO_HOST_PATH)
    return false;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = opendir(folder.c_str());
  if (!listing) return false;
  bool found = false;
  for (dirent* entry; !found && (entry = readdir(listing));)
  {
    char link[4096];
    const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), link, sizeof(link) - 1);
    found =
        length > 0 && std::string(link, size_t(length)) == target && std::atoi(entry->d_name) > 2;
  }
  closedir(listing);
  return found;
}

// True once the process has ended, within 5 s; else it is killed, so that the test goes on.
bool EndsWithinFiveSeconds(pid_t pid)
{
  for (int i = 0; i < 500; ++i)
  {
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  return false;
}

class InputStreamTest : public ScratchFolderTest
{
protected:
  std::vector<std::string> Render(const std::string& in, const std::string& out,
                                  std::vector<std::string> options = {})
  {
    std::vector<std::string> arguments = {"render", in, out, "--block", "256"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--module", ModulePath()});
    return arguments;
  }

  // The host with IN a FIFO that a writer fills once the host has opened it.
  HostRun RunFedThroughFifo(const std::string& bytes, const std::vector<std::string>& arguments,
                            const std::string& fifo)
  {
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) return {};
    HostProcess host(arguments);
    // The writer comes once the host has opened it to read; the host must not open it again.
    const int fd = OpenFifoWriter(fifo, host.Pid());
    if (fd < 0)
    {
      if (!Exited(host.Pid())) kill(host.Pid(), SIGKILL);
      HostRun run = host.Wait();
      run.mErr += "(the host did not open the FIFO)";
      unlink(fifo.c_str());
      return run;
    }
    std::thread writer = Feed(fd, bytes);
    writer.join();
    const bool ended = EndsWithinFiveSeconds(host.Pid());
    HostRun run = host.Wait();
    if (!ended) run.mErr += "(still waiting, for a second writer, 5 s after the first)";
    unlink(fifo.c_str());
    return run;
  }
};

// Every way IN can come gives the frames of the file itself, and no warning for a whole input.
TEST_F(InputStreamTest, APipeOrAFifoGivesTheFramesOfTheFile)
{
  const struct
  {
    const char* mName;
    int mFormat;
  } cases[] = {
      {"input.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"input.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
      {"input.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"input.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"input.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"input.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
      {"input.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    if (!WriteSound(PathOf(test.mName), test.mFormat, 2, 24000))
    {
      ADD_FAILURE() << "libsndfile cannot write " << test.mName << " here";
      continue;
    }
    const HostRun byName = RunHost(Render(PathOf(test.mName), PathOf("by-name.wav")));
    ASSERT_EQ(byName.mExitCode, 0) << byName.mErr;
    const AudioData expected = vunohost::ReadAudioFile(PathOf("by-name.wav"));
    EXPECT_GT(expected.Frames(), 0);

    const std::string bytes = FileBytes(PathOf(test.mName));
    const HostRun piped = RunHostFedWith(bytes, Render("/dev/stdin", PathOf("piped.wav")));
    const HostRun fifo =
        RunFedThroughFifo(bytes, Render(PathOf("in.fifo"), PathOf("fifo.wav")), PathOf("in.fifo"));
    for (const auto& [run, out] : {std::pair{&piped, "piped.wav"}, std::pair{&fifo, "fifo.wav"}})
    {
      SCOPED_TRACE(out);
      EXPECT_EQ(run->mExitCode, 0) << run->mErr;
      EXPECT_EQ(HostLines(*run).size(), 1u) << run->mErr; // the summary alone
      if (run->mExitCode != 0) continue;
      EXPECT_EQ(vunohost::ReadAudioFile(PathOf(out)).mChannels, expected.mChannels);
      unlink(PathOf(out).c_str());
    }
    unlink(PathOf(test.mName).c_str());
    unlink(PathOf("by-name.wav").c_str());
  }
  EXPECT_EQ(Listing(), std::vector<std::string>()); // no copy of a stream left behind
}

// Audio without a header that libsndfile knows only by its file's name is still read.
TEST_F(InputStreamTest, AHeaderlessFileIsKnownByItsName)
{
  const struct
  {
    const char* mName;
    int mFormat;
  } cases[] = {
      {"speech.gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610},
      {"speech.vox", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    if (!WriteSound(PathOf(test.mName), test.mFormat, 1, 8000, 8000))
    {
      ADD_FAILURE() << "libsndfile cannot write " << test.mName << " here";
      continue;
    }
    const HostRun run = RunHost(Render(PathOf(test.mName), PathOf("out.wav")));
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(vunohost::ReadAudioFile(PathOf("out.wav")).Frames(), 8000);
  }
}

// An MP3's length is stated only by its Xing or Info tag; libsndfile's count without one is a
// guess. sox's AIFF placeholder is no length either.
TEST_F(InputStreamTest, OnlyALengthTheContainerStatesIsClaimed)
{
  const AudioData aiffAudio = TestSignal(2, 3 * 48000);
  std::string soxAiff; // a stream's AIFF header as sox writes it: placeholder sizes
  {
    const uint32_t placeholderFrames = 0x7F000000u / 2 / 2 / 2;
    soxAiff = "FORM";
    PutInteger(soxAiff, 0x7F000000u + 46, 4, true);
    soxAiff += "AIFFCOMM";
    PutInteger(soxAiff, 18, 4, true);
    PutInteger(soxAiff, 2, 2, true);
    PutInteger(soxAiff, placeholderFrames, 4, true);
    PutInteger(soxAiff, 16, 2, true);
    soxAiff += std::string("\x40\x0E\xBB\x80\0\0\0\0\0\0", 10); // 48000 as an 80-bit float
    soxAiff += "SSND";
    PutInteger(soxAiff, 0x7F000000u / 2 + 8, 4, true);
    PutInteger(soxAiff, 0, 8, true); // offset and block size
    for (int64_t i = 0; i < aiffAudio.Frames(); ++i)
      for (const auto& channel : aiffAudio.mChannels)
        PutInteger(soxAiff, uint16_t(int16_t(channel[size_t(i)] * 32767.0f)), 2, true);
  }

  const struct
  {
    std::string mName;
    double mSeconds; // an MP3 of this length at 44.1 kHz, stereo ...
    bool mXing;      // ... with its Xing tag or with the tag's name wiped
    bool mCut;       // ... cut to half its bytes
    bool mThroughPipe;
  } cases[] = {
      {"an MP3 of 1 s without a tag", 1.0, false, false, false},
      {"an MP3 of 2.3 s without a tag", 2.3, false, false, false},
      {"an MP3 of 5 s without a tag", 5.0, false, false, true},
      {"an MP3 of 7.77 s without a tag", 7.77, false, false, false},
      {"an MP3 of 0.31 s without a tag", 0.31, false, false, false},
      {"an MP3 of 2.3 s with its tag", 2.3, true, false, false},
      {"an MP3 of 0.31 s with its tag", 0.31, true, false, true},
      {"half an MP3 without a tag", 2.0, false, true, false},
      {"half an MP3 with its tag", 2.0, true, true, false},
      {"sox's AIFF stream", 0.0, false, false, true},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string path = PathOf("input");
    std::string bytes = soxAiff;
    int64_t claimed = 0; // the frames the warning names, for a cut MP3 with its tag
    if (test.mSeconds > 0)
    {
      const int frames = int(test.mSeconds * 44100);
      claimed = frames;
      ASSERT_TRUE(
          WriteSound(PathOf("input"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, frames, 44100));
      bytes = FileBytes(path);
      const size_t tag = bytes.find("Xing");
      ASSERT_NE(tag, std::string::npos);
      ASSERT_LT(tag, 64u);
      if (!test.mXing) bytes.replace(tag, 4, std::string(4, '\0'));
      if (test.mCut) bytes.resize(bytes.size() / 2);
    }
    PutFile(path, bytes);
    const HostRun run = test.mThroughPipe
                            ? RunHostFedWith(bytes, Render("/dev/stdin", PathOf("out.wav")))
                            : RunHost(Render(path, PathOf("out.wav")));
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    const std::vector<std::string> lines = HostLines(run);
    const int64_t held = vunohost::ReadAudioFile(PathOf("out.wav")).Frames();
    if (test.mCut && test.mXing)
    {
      ASSERT_EQ(lines.size(), 2u) << run.mErr;
      EXPECT_NE(lines[0].find("its header claims " + std::to_string(claimed) +
                              " frames, but the file holds " + std::to_string(held)),
                std::string::npos)
          << lines[0];
    }
    else
    {
      EXPECT_EQ(lines.size(), 1u) << run.mErr; // the summary alone
    }
    if (test.mSeconds == 0.0)
    {
      EXPECT_EQ(held, aiffAudio.Frames());
    }
  }
}

// A FLAC whose middle is damaged holds all its frames: where the decoder gives up before the
// bytes run out, the render fails, naming the frame; a FLAC whose bytes run out is rendered
// as far as they go (see ShortInputTest).
TEST_F(InputStreamTest, ADecoderErrorBeforeTheEndFailsTheRender)
{
  ASSERT_TRUE(WriteSound(PathOf("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 288000));
  std::string bytes = FileBytes(PathOf("whole.flac"));
  for (size_t i = 0; i < 2000; ++i)
    bytes[bytes.size() / 2 + i] = char(0xA5 ^ (i * 37));
  PutFile(PathOf("damaged.flac"), bytes);
  const std::vector<std::string> before = Listing();
  for (const bool throughPipe : {false, true})
  {
    SCOPED_TRACE(throughPipe ? "through a pipe" : "by name");
    const std::string in = throughPipe ? "/dev/stdin" : PathOf("damaged.flac");
    const HostRun run = throughPipe ? RunHostFedWith(bytes, Render(in, PathOf("out.wav")))
                                    : RunHost(Render(in, PathOf("out.wav")));
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    const std::vector<std::string> lines = HostLines(run);
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    EXPECT_EQ(lines[0].rfind("vuno-host: error: cannot read " + in +
                                 ": the decoder stopped at "
                                 "frame ",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(Listing(), before);
  }
}

// Changes that were due after IN's real end were never applied: the warning names them. Where
// IN's length is known before the render, they are refused.
TEST_F(InputStreamTest, ChangesAfterTheRealEndAreNamed)
{
  const AudioData held = TestSignal(2, 4800);
  const std::string in = "/dev/stdin";
  const struct
  {
    const char* mName;
    uint32_t mDataBytes;
    bool mThroughPipe;
    int mExitCode;
    std::string mLine;
  } cases[] = {
      {"a stream that claims 12000 frames", 12000 * 8, true, 0,
       "vuno-host: warning: " + in +
           ": its header claims 12000 frames, but the file holds 4800; rendering those 4800; the "
           "changes after its end were not applied (6000:attack=15, 9000:sustain=-3)"},
      {"a stream of sox's placeholder length", 0x7FFFF000u, true, 0,
       "vuno-host: warning: " + in +
           ": it holds 4800 frames; the changes after its end were not applied (6000:attack=15, "
           "9000:sustain=-3)"},
      {"the same bytes as a file", 12000 * 8, false, 2,
       "vuno-host: error: a change at frame 6000 lies past the end of IN (4800 frames)"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string bytes = FloatWavBytes(held, test.mDataBytes);
    PutFile(PathOf("in.wav"), bytes);
    const std::vector<std::string> arguments =
        Render(test.mThroughPipe ? in : PathOf("in.wav"), PathOf("out.wav"),
               {"--set", "2400:attack=6", "--set", "6000:attack=15", "--set", "9000:sustain=-3"});
    const HostRun run = test.mThroughPipe ? RunHostFedWith(bytes, arguments) : RunHost(arguments);
    EXPECT_EQ(run.mExitCode, test.mExitCode) << run.mErr;
    const std::vector<std::string> lines = HostLines(run);
    ASSERT_GE(lines.size(), 1u) << run.mErr;
    EXPECT_EQ(lines[0], test.mLine);
    EXPECT_EQ(lines.size(), test.mExitCode == 0 ? 2u : 1u) << run.mErr;
    unlink(PathOf("out.wav").c_str());
  }
}

// sox's placeholder (0x7FFFF000 bytes) is no length: a longer stream is read to its end, the
// frames past the placeholder converted as those before it. 24-bit stereo frames (6 bytes) do
// not divide the placeholder, so that libsndfile stops short of it, within the last frame.
TEST_F(InputStreamTest, AStreamLongerThanItsPlaceholderIsReadToItsEnd)
{
#ifdef VUNO_TEST_SANITIZED
  GTEST_SKIP() << "reads 2.2 GB; too slow under a sanitizer, run in the default build";
#endif
  constexpr uint32_t kPlaceholder = 0x7FFFF000u;
  constexpr int64_t kFrames = 2200000000 / 6; // past the placeholder's 357913258 frames
  constexpr int kPeriod = 65521;              // frames of the pattern, prime
  std::vector<int32_t> pattern(size_t(kPeriod) * 2);
  std::string patternBytes;
  for (size_t i = 0; i < pattern.size(); ++i)
  {
    pattern[i] = int32_t(uint32_t(i * 2654435761u) >> 8) - (1 << 23); // 24-bit, signed
    PutInteger(patternBytes, uint32_t(pattern[i]) & 0xFFFFFF, 3);
  }
  std::string header = "RIFF";
  PutInteger(header, kPlaceholder + 36, 4);
  header += "WAVEfmt ";
  PutInteger(header, 16, 4);
  PutInteger(header, 1, 2); // PCM
  PutInteger(header, 2, 2);
  PutInteger(header, 48000, 4);
  PutInteger(header, 48000 * 6, 4);
  PutInteger(header, 6, 2);
  PutInteger(header, 24, 2);
  header += "data";
  PutInteger(header, kPlaceholder, 4);

  // The read end as a descriptor the reader was given: not close-on-exec.
  int feed[2];
  ASSERT_EQ(pipe2(feed, 0), 0);
  ASSERT_EQ(fcntl(feed[1], F_SETFD, FD_CLOEXEC), 0);
  std::thread writer(
      [&]
      {
        HoldOffPipeSignalForThisThread();
        bool open = WriteFully(feed[1], header.data(), header.size());
        for (int64_t frame = 0; open && frame < kFrames; frame += kPeriod)
          open = WriteFully(feed[1], patternBytes.data(),
                            size_t(std::min<int64_t>(kPeriod, kFrames - frame)) * 6);
        close(feed[1]);
      });

  int64_t read = 0, wrong = 0;
  {
    vunohost::AudioReader reader("/dev/fd/" + std::to_string(feed[0]));
    close(feed[0]); // the reader has a descriptor of its own
    EXPECT_FALSE(reader.ClaimedFrames().has_value());
    constexpr int kBlock = 65536;
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = {left.data(), right.data()};
    for (int got; (got = reader.Read(channels, kBlock)) > 0; read += got)
      for (int i = 0; i < got; ++i)
      {
        const size_t at = size_t((read + i) % kPeriod) * 2;
        // libsndfile's 24-bit to float: the sample over 2^23, exact.
        wrong += left[size_t(i)] != float(pattern[at]) / 8388608.0f ||
                 right[size_t(i)] != float(pattern[at + 1]) / 8388608.0f;
      }
  }
  writer.join();
  EXPECT_EQ(read, kFrames);
  EXPECT_EQ(wrong, 0);
}

// A caught signal ends the wait for IN's bytes or the --load-state file's at once: one line,
// exit code 1, no file.
TEST_F(InputStreamTest, ASignalEndsEveryWaitForAnInput)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 4800));
  const std::string wav = FileBytes(PathOf("in.wav"));
  ASSERT_EQ(mkfifo(PathOf("in.fifo").c_str(), 0600), 0);
  const std::vector<std::string> before = Listing();
  enum class Wait
  {
    kFifoWithoutWriter,
    kStateFifoWithoutWriter,
    kStalledPipe,
    kStalledFifoWriter,
  };
  const struct
  {
    const char* mName;
    Wait mWait;
  } cases[] = {
      {"IN a FIFO without a writer", Wait::kFifoWithoutWriter},
      {"the --load-state file a FIFO without a writer", Wait::kStateFifoWithoutWriter},
      {"IN a pipe that stalls", Wait::kStalledPipe},
      {"IN a FIFO whose writer stalls", Wait::kStalledFifoWriter},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.mName);
    const std::string fifo = PathOf("in.fifo");
    std::vector<std::string> arguments =
        test.mWait == Wait::kStateFifoWithoutWriter
            ? Render(PathOf("in.wav"), PathOf("out.wav"), {"--load-state", fifo})
        : test.mWait == Wait::kStalledPipe ? Render("/dev/stdin", PathOf("out.wav"))
                                           : Render(fifo, PathOf("out.wav"));
    int feed[2] = {-1, -1};
    if (test.mWait == Wait::kStalledPipe)
    {
      ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
    }
    HostProcess host(arguments, std::function<void()>(), feed[0]);
    std::string waitedOn = fifo;
    if (test.mWait == Wait::kStalledPipe)
    {
      struct stat status;
      ASSERT_EQ(fstat(feed[0], &status), 0);
      waitedOn = "pipe:[" + std::to_string(status.st_ino) + "]";
      close(feed[0]);
      ASSERT_EQ(write(feed[1], wav.data(), 100), 100); // a header's start, then nothing
    }
    // Opened, and so past installing its handlers; one blocked in its open gets the signal too.
    EXPECT_TRUE(WaitUntil([&] { return HasOpen(host.Pid(), waitedOn); }))
        << "the host did not open its input";
    int writer = -1;
    if (test.mWait == Wait::kStalledFifoWriter)
    {
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      EXPECT_EQ(write(writer, wav.data(), 100), 100);
    }
    ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
    const bool ended = EndsWithinFiveSeconds(host.Pid());
    const HostRun run = host.Wait();
    if (writer >= 0) close(writer);
    if (feed[1] >= 0) close(feed[1]);
    EXPECT_TRUE(ended) << "the host was still waiting 5 s after SIGTERM";
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(
        Lines(run.mErr),
        std::vector<std::string>{"vuno-host: error: interrupted by SIGTERM; nothing was written"});
    EXPECT_EQ(Listing(), before);
  }
}
} // namespace

} // namespace vuno_test
