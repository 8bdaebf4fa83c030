// vuno-host info, state show, demo, and what every command does with bad input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "DrumPattern.h"
#include "FifoReader.h"
#include "HostTestSupport.h"

namespace vuno_test
{

namespace
{
using vunohost::AudioData;

// Every test builds its inputs in the scratch folder through PathOf and runs vuno-host on them.
// Many tests then compare the folder's Listing with a snapshot, so a helper that leaves an extra
// file behind breaks those checks.
class HostCommandsTest : public ScratchFolderTest
{
protected:
  void WriteFile(const std::string& name, const std::string& bytes)
  {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // whole before the next host run. Binary mode keeps "\n" as the one byte written.
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // A WAV file's bytes with another sample rate in its format chunk.
  static std::string WithSampleRate(const std::vector<uint8_t>& wav, uint32_t rate)
  {
    std::string bytes(wav.begin(), wav.end());
    // In a WAV "fmt " chunk the four-byte id is followed by a 4-byte size, a 2-byte format tag and
    // a 2-byte channel count. The 32-bit sample rate therefore starts 12 bytes after the "fmt "
    // found here.
    const size_t format = bytes.find("fmt ");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_NE(format, std::string::npos);
    // Little-endian: byte b takes bits 8b to 8b+7. A rate of 0 writes four zero bytes; 48000
    // (0xBB80) writes 80 BB 00 00.
    for (int b = 0; b < 4; ++b)
      bytes[format + 12 + size_t(b)] = char(uint8_t(rate >> (8 * b)));
    return bytes;
  }
  // A second of FLAC cut in half: its bytes run out before the length its STREAMINFO states, so
  // that a render goes as far as they go, with a warning (checked here), after the work.
  void WriteShortFlac(const std::string& name)
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(PathOf(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // One second of mono audio, 48000 frames, so STREAMINFO states 48000 frames.
    const vunohost::AudioData audio = TestSignal(1, 48000);
    sf_writef_float(file, audio.mChannels[0].data(), audio.Frames());
    sf_close(file);
    struct stat status;
    ASSERT_EQ(stat(PathOf(name).c_str(), &status), 0);
    // Cutting the file to half its size drops the later frame data but keeps the header, so the
    // stated length is longer than the audio that remains.
    ASSERT_EQ(truncate(PathOf(name).c_str(), status.st_size / 2), 0);
    // A probe render confirms that the file really gives a successful render with a warning. An
    // ASSERT failing here only returns from this helper; gtest still marks the test as failed.
    const HostRun probe =
        RunHost({"render", PathOf(name), PathOf("probe.wav"), "--module", ModulePath()});
    ASSERT_EQ(probe.mExitCode, 0) << probe.mErr;
    ASSERT_NE(probe.mErr.find("warning"), std::string::npos) << probe.mErr;
    // Removed so that probe.wav does not show up in the caller's Listing snapshot.
    ASSERT_EQ(unlink(PathOf("probe.wav").c_str()), 0);
  }
  static bool Contains(const std::string& text, const std::string& part)
  {
    return text.find(part) != std::string::npos;
  }
  // The line that starts with `start` (after blanks), or "".
  static std::string LineStarting(const std::string& text, const std::string& start)
  {
    // find_first_not_of(' ') skips the leading blanks, and rfind(start, 0) == 0 is a prefix test.
    // Lines that are empty or all blanks give npos and are skipped. The first matching line wins.
    for (const std::string& line : Lines(text))
      if (line.find_first_not_of(' ') != std::string::npos &&
          line.substr(line.find_first_not_of(' ')).rfind(start, 0) == 0)
        return line;
    return "";
  }
};

TEST_F(HostCommandsTest, InfoShowsBothComponentsAndTheSixHostParameters)
{
  // Uses the module from ModulePath, the one the host normally loads; FailingModule is used only
  // where a case names VUNO_FAILING_MODULE_PATH.
  const HostRun run = RunHost({"info", "--module", ModulePath()});
  ASSERT_EQ(run.mExitCode, 0) << run.mErr;
  const std::string& out = run.mOut;
  // Components in order, each with its stem formats and type IDs.
  const size_t mono = out.find("component 0: IEF1 (mono)");
  const size_t stereo = out.find("component 1: IEF2 (stereo)");
  ASSERT_NE(mono, std::string::npos) << out;
  ASSERT_NE(stereo, std::string::npos) << out;
  // Component 0 must be listed first, because the stem checks below rely on that order.
  EXPECT_LT(mono, stereo);
  // Runs from the mono header up to the stereo header, so a line found in it belongs to component
  // 0 and not to component 1.
  const std::string monoPart = out.substr(mono, stereo - mono);
  const std::string stereoPart = out.substr(stereo);
  EXPECT_TRUE(Contains(monoPart, "input stem        mono (0x00000001)")) << monoPart;
  EXPECT_TRUE(Contains(monoPart, "AudioSuite type   IEA1")) << monoPart;
  EXPECT_TRUE(Contains(stereoPart, "output stem       stereo (0x00010002)")) << stereoPart;
  EXPECT_TRUE(Contains(stereoPart, "AudioSuite type   IEA2")) << stereoPart;
  EXPECT_TRUE(Contains(out, "manufacturer      \"Kelvance\""));
  EXPECT_TRUE(Contains(out, "package version   2.0.0 (0x00020000)"));
  EXPECT_TRUE(Contains(out, "category        2 (dynamics)"));

  // Searches start at the parameter header, so an ID such as "1 " cannot match an earlier line of
  // the output.
  const size_t parametersAt = out.find("host parameters (6)");
  ASSERT_NE(parametersAt, std::string::npos) << out;
  const std::string parameterPart = out.substr(parametersAt);
  const struct
  {
    const char* mID;
    const char* mExpected;
  } parameters[] = {
      {"1 ",
       "\"Attack\"         default 0.5000 \"0.00 dB\"    range \"-15.00 dB\" to \"15.00 dB\""},
      {"2 ",
       "\"Sustain\"        default 0.5000 \"0.00 dB\"    range \"-15.00 dB\" to \"15.00 dB\""},
      {"3 ",
       "\"Output\"         default 0.5000 \"0.00 dB\"    range \"-15.00 dB\" to \"15.00 dB\""},
      {"4 ", "\"Bypass\"         default 1.0000 \"1\"          range \"0\" to \"1\""},
      {"5 ", "\"Oversampling\"   default 0.0000 \"0\"          range \"0\" to \"1\""},
      {"MasterBypassID ", "\"Master Bypass\""},
  };
  for (const auto& parameter : parameters)
    EXPECT_TRUE(Contains(LineStarting(parameterPart, parameter.mID), parameter.mExpected))
        << parameter.mID << ": " << LineStarting(parameterPart, parameter.mID);
}

TEST_F(HostCommandsTest, StateShowGivesGeometryAndValuesAndWarnsAboutAShortFile)
{
  WriteAudioFile(PathOf("in.wav"), TestSignal(1, 2400));
  // Attack -3.5 and Bypass 0 differ from their defaults, so the values that the saved state shows
  // can be told apart from defaults.
  const HostRun render =
      RunHost({"render", PathOf("in.wav"), PathOf("out.wav"), "--attack", "-3.5", "--bypass", "0",
               "--save-state", PathOf("state.bin"), "--module", ModulePath()});
  ASSERT_EQ(render.mExitCode, 0) << render.mErr;

  const HostRun whole = RunHost({"state", "show", PathOf("state.bin"), "--module", ModulePath()});
  ASSERT_EQ(whole.mExitCode, 0) << whole.mErr;
  EXPECT_EQ(whole.mErr, "");
  // The width is expected to read 0 in the geometry of a state saved by a render.
  EXPECT_TRUE(Contains(LineStarting(whole.mOut, "editor width"), " 0")) << whole.mOut;
  EXPECT_TRUE(Contains(LineStarting(whole.mOut, "Attack"), "-3.5")) << whole.mOut;
  EXPECT_TRUE(Contains(LineStarting(whole.mOut, "Attack"), "\"-3.50 dB\"")) << whole.mOut;
  EXPECT_TRUE(Contains(LineStarting(whole.mOut, "Sustain"), "\"0.00 dB\"")) << whole.mOut;
  EXPECT_TRUE(Contains(LineStarting(whole.mOut, "Bypass"), "\"0\"")) << whole.mOut;

  // The first 20 bytes: the geometry and Attack, nothing after it.
  const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(PathOf("state.bin"), 1024);
  WriteFile("short.bin", std::string(bytes.begin(), bytes.begin() + 20));
  const HostRun shortRun =
      RunHost({"state", "show", PathOf("short.bin"), "--module", ModulePath()});
  ASSERT_EQ(shortRun.mExitCode, 0) << shortRun.mErr;
  EXPECT_TRUE(Contains(shortRun.mErr, "warning")) << shortRun.mErr;
  // The warning must give the actual length of the file.
  EXPECT_TRUE(Contains(shortRun.mErr, "20 bytes")) << shortRun.mErr;
  EXPECT_TRUE(Contains(LineStarting(shortRun.mOut, "Attack"), "\"-3.50 dB\"")) << shortRun.mOut;
  // Every parameter after Attack reads as missing, Sustain first.
  EXPECT_TRUE(Contains(LineStarting(shortRun.mOut, "Sustain"), "(missing)")) << shortRun.mOut;
  EXPECT_TRUE(Contains(LineStarting(shortRun.mOut, "Oversampling"), "(missing)")) << shortRun.mOut;
}

// A stored chunk: width, height, scale, then the values, little-endian; cut to `length` bytes.
std::string ChunkBytes(const std::vector<double>& values, size_t length)
{
  // Twelve zero bytes for the width, height and scale, four bytes each.
  std::string bytes(12, '\0');
  for (double value : values)
  {
    uint64_t bits;
    // memcpy takes the double's bit pattern without a pointer cast, which would break aliasing
    // rules.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int b = 0; b < 8; ++b)
      bytes += char(uint8_t(bits >> (8 * b)));
  }
  // Cuts the chunk, or pads it with zeros when `length` is longer. Five values make 12 + 5 × 8 =
  // 52 bytes, the whole chunk.
  bytes.resize(length, '\0');
  return bytes;
}

// What a restore does with each stored value, shown on its line: the plug-in limits a value to
// its range (an infinity too) and keeps the parameter's value for a NaN; it reads the values
// in order until one is missing, which reads as 0, and the parameters after it keep theirs.
TEST_F(HostCommandsTest, StateShowSaysWhatARestoreDoesWithEachValue)
{
  const double infinity = std::numeric_limits<double>::infinity();
  // +inf lands on Attack, -inf on Sustain, NaN on Output and +inf on Bypass, which gives one case
  // each for an infinity at either end, a NaN, and an infinity on a 0-or-1 parameter.
  const std::vector<double> unusual = {infinity, -infinity, std::nan(""), infinity, 0.0};
  // -3.5, 6, -2, 0 and 1 for Attack, Sustain, Output, Bypass and Oversampling.
  const std::vector<double> usual = {-3.5, 6.0, -2.0, 0.0, 1.0};
  const struct
  {
    std::vector<double> mValues;
    size_t mLength;
    const char* mLine;
    const char* mExpected;
  } cases[] = {
      {unusual, 52, "Attack", "+infinity    \"15.00 dB\" (infinite: restored as the range's end)"},
      {unusual, 52, "Sustain",
       "-infinity    \"-15.00 dB\" (infinite: restored as the range's end)"},
      {unusual, 52, "Output", "not a number (a restore leaves the parameter as it was)"},
      {unusual, 52, "Bypass", "+infinity    \"1\" (infinite: restored as the range's end)"},
      {usual, 8, "Attack", "(missing)    a restore leaves it as it was"},
      {usual, 8, "Oversampling", "(missing)    a restore leaves it as it was"},
      {usual, 12, "Attack", "(missing)    a restore sets 0: \"0.00 dB\""},
      {usual, 12, "Sustain", "(missing)    a restore leaves it as it was"},
      {usual, 20, "Attack", "-3.5         \"-3.50 dB\""},
      {usual, 20, "Sustain", "(missing)    a restore sets 0: \"0.00 dB\""},
      {usual, 20, "Bypass", "(missing)    a restore leaves it as it was"},
      {usual, 36, "Bypass", "(missing)    a restore sets 0: \"0\""},
      {usual, 36, "Oversampling", "(missing)    a restore leaves it as it was"},
      {usual, 44, "Bypass", "0            \"0\""},
      {usual, 44, "Oversampling", "(missing)    a restore sets 0: \"0\""},
  };
  for (const auto& test : cases)
  {
    // Each failure names the chunk length and the line checked, since all the cases share one
    // test.
    SCOPED_TRACE(std::to_string(test.mLength) + " bytes, " + test.mLine);
    WriteFile("chunk.bin", ChunkBytes(test.mValues, test.mLength));
    const HostRun run = RunHost({"state", "show", PathOf("chunk.bin"), "--module", ModulePath()});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(Contains(LineStarting(run.mOut, test.mLine), test.mExpected)) << run.mOut;
  }
}

TEST_F(HostCommandsTest, DemoWritesThePatternAndItsShapedRender)
{
  // Neither "nested" nor "demo" exists yet, so the demo has to make both folders.
  const std::string folder = PathOf("nested/demo");
  const HostRun run = RunHost({"demo", folder, "--module", ModulePath()});
  ASSERT_EQ(run.mExitCode, 0) << run.mErr;
  const AudioData input = vunohost::ReadAudioFile(folder + "/input.wav");
  const AudioData output = vunohost::ReadAudioFile(folder + "/output.wav");
  EXPECT_EQ(input.mSampleRate, 48000);
  EXPECT_EQ(input.mChannels.size(), 2u);
  // Four seconds at 48 kHz, 192000 frames.
  EXPECT_EQ(input.Frames(), 4 * 48000);
  EXPECT_EQ(output.Frames(), input.Frames());
  // A fresh synthesis must match the file, so the pattern does not vary from run to run.
  EXPECT_EQ(input.mChannels,
            vunohost::SynthesizeDrumPattern().mChannels); // the same pattern every time
  EXPECT_TRUE(Contains(LineStarting(run.mOut, "input.wav"), "peak  -10.00 dBFS")) << run.mOut;
  EXPECT_TRUE(Contains(LineStarting(run.mOut, "output.wav"), "crest factor")) << run.mOut;
  // Louder onsets and quieter tails: a higher crest factor.
  EXPECT_GT(vunohost::MeasureLevels(output).CrestFactorDb(),
            vunohost::MeasureLevels(input).CrestFactorDb() + 1.0);
}

// The demo puts its two files in place together: where output.wav cannot be written, input.wav
// is left as it was too.
TEST_F(HostCommandsTest, ADemoThatCannotWriteItsOutputLeavesItsInputAsItWas)
{
  // A folder named output.wav makes the output unwritable after the input could have been written.
  ASSERT_EQ(mkdir(PathOf("output.wav").c_str(), 0700), 0);
  // A pre-existing input.wav whose bytes must survive the failed demo.
  WriteFile("input.wav", "MINE\n");
  const std::vector<std::string> before = Listing();
  const HostRun run = RunHost({"demo", mFolder, "--module", ModulePath()});
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  EXPECT_EQ(Lines(run.mErr),
            std::vector<std::string>{"vuno-host: error: cannot write " + PathOf("output.wav") +
                                     ": it is a directory"});
  EXPECT_EQ(vunohost::ReadWholeFile(PathOf("input.wav"), 64),
            std::vector<uint8_t>({'M', 'I', 'N', 'E', '\n'}));
  // The same names as before the run: no temporary file is left and no other file is made.
  EXPECT_EQ(Listing(), before);
}

// input.wav and output.wav are outputs like any other pair: where links make them one file,
// the demo refuses before it makes either, and the links and their targets stay as they were.
TEST_F(HostCommandsTest, ADemoWhoseTwoFilesAreOneIsRefused)
{
  const struct
  {
    const char* mLink;
    const char* mTarget;
    std::string mMessage;
  } cases[] = {
      {"input.wav", "output.wav",
       "OUT " + PathOf("output.wav") + " is the same file as " + PathOf("input.wav")},
      {"output.wav", "input.wav",
       "OUT " + PathOf("output.wav") + " is the same file as " + PathOf("input.wav")},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(std::string(test.mLink) + " -> " + test.mTarget);
    // Without a target the link dangles, and it must still be seen as one file with its target.
    for (const bool targetExists : {false, true})
    {
      SCOPED_TRACE(targetExists ? "its target exists" : "no target yet");
      ASSERT_EQ(symlink(test.mTarget, PathOf(test.mLink).c_str()), 0);
      if (targetExists) WriteFile(test.mTarget, "MINE\n");
      const std::vector<std::string> before = Listing();
      const HostRun run = RunHost({"demo", mFolder, "--module", ModulePath()});
      // As in the bad-input table, exit code 2 is used for a refused request and 1 for a failure
      // while working.
      EXPECT_EQ(run.mExitCode, 2) << run.mErr;
      EXPECT_EQ(Lines(run.mErr), std::vector<std::string>{"vuno-host: error: " + test.mMessage +
                                                          "; choose another name"});
      EXPECT_EQ(run.mOut, "");
      EXPECT_EQ(Listing(), before);
      if (targetExists)
      {
        EXPECT_EQ(vunohost::ReadWholeFile(PathOf(test.mTarget), 64),
                  std::vector<uint8_t>({'M', 'I', 'N', 'E', '\n'}));
      }
      // Both names are removed so that the next iteration's symlink call does not fail because the
      // name exists. Unlinking a target that was never made just fails, and the result is ignored.
      unlink(PathOf(test.mLink).c_str());
      unlink(PathOf(test.mTarget).c_str());
    }
  }
}

// The demo measures the audio it rendered, never its files: output.wav that gives nothing
// back (a FIFO read by another process, a link to /dev/null) gets the same levels as a file.
TEST_F(HostCommandsTest, ADemoMeasuresWhatItRenderedWhereverOutputWavGoes)
{
  // A demo into an ordinary folder gives the bytes and stdout that the FIFO and /dev/null runs are
  // compared with. Reads are capped at 1u << 24 bytes, 16 MiB.
  const HostRun reference = RunHost({"demo", PathOf("plain"), "--module", ModulePath()});
  ASSERT_EQ(reference.mExitCode, 0) << reference.mErr;
  const std::vector<uint8_t> rendered =
      vunohost::ReadWholeFile(PathOf("plain/output.wav"), 1u << 24);
  for (const bool fifo : {true, false})
  {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/null");
    const std::string folder = PathOf(fifo ? "fifo" : "null");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    const std::string output = folder + "/output.wav";
    ASSERT_EQ(fifo ? mkfifo(output.c_str(), 0600) : symlink("/dev/null", output.c_str()), 0);
    std::optional<FifoReader> reader;
    if (fifo)
    {
      // The reader is set up before the host starts, because a blocking open of a FIFO for writing
      // waits until the FIFO is open for reading.
      reader.emplace(output);
      ASSERT_TRUE(reader->Opened());
    }
    HostProcess host({"demo", folder, "--module", ModulePath()});
    // A host that reads output.wav back waits for ever: the case fails instead of hanging.
    const bool ended = EndsWithin(host.Pid());
    const HostRun run = host.Wait();
    // Taken after the host has ended, so that everything it wrote to the FIFO has been read.
    const std::string got = reader ? reader->Finish() : "";
    ASSERT_TRUE(ended) << "the demo did not end";
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    // Stdout must match the reference up to its last "files in " line, which names this run's
    // folder instead.
    EXPECT_EQ(run.mOut, reference.mOut.substr(0, reference.mOut.rfind("files in ")) + "files in " +
                            folder + "\n");
    if (fifo)
    {
      // Compared with == inside EXPECT_TRUE so that a failure prints only the size and not two
      // large byte vectors.
      EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == rendered)
          << got.size() << " bytes";
    }
    // input.wav is written as an ordinary file in every case and must match the reference byte for
    // byte.
    EXPECT_EQ(vunohost::ReadWholeFile(folder + "/input.wav", 1u << 24),
              vunohost::ReadWholeFile(PathOf("plain/input.wav"), 1u << 24));
  }
}

// Text for stdout has to reach it: with stdout closed, the demo fails before it makes a file
// or a folder (no file takes stdout's number either); with stderr closed, its files are whole.
TEST_F(HostCommandsTest, ADemoWithAClosedStandardDescriptorCorruptsNoFile)
{
  const std::string folder = PathOf("new/demo");
  const HostRun closedOut =
      HostProcess({"demo", folder, "--module", ModulePath()}, [] { close(STDOUT_FILENO); }).Wait();
  EXPECT_EQ(closedOut.mExitCode, 1) << closedOut.mErr;
  EXPECT_EQ(Lines(closedOut.mErr),
            std::vector<std::string>{
                "vuno-host: error: cannot write to standard output: Bad file descriptor"});
  // Empty listing: neither "new" nor "new/demo" was made.
  EXPECT_EQ(Listing(), std::vector<std::string>{});

  const HostRun closedErr =
      HostProcess({"demo", folder, "--module", ModulePath()}, [] { close(STDERR_FILENO); }).Wait();
  // mErr is not checked, because stderr was closed for this run.
  EXPECT_EQ(closedErr.mExitCode, 0);
  EXPECT_NE(closedErr.mOut.find("output.wav   peak"), std::string::npos) << closedErr.mOut;
  for (const char* name : {"/input.wav", "/output.wav"})
  {
    SCOPED_TRACE(name);
    // A RIFF file's size is its header's, and it is audio to its end.
    const std::vector<uint8_t> bytes = vunohost::ReadWholeFile(folder + name, 1u << 24);
    ASSERT_GT(bytes.size(), 8u);
    // Bytes 4 to 7 hold the RIFF size, little-endian, which counts everything after the 8 bytes of
    // "RIFF" and the size itself.
    const uint32_t riff = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                          uint32_t(bytes[7]) << 24;
    // A file cut short or padded would not equal 8 plus its stated size.
    EXPECT_EQ(size_t(riff) + 8, bytes.size());
    EXPECT_EQ(vunohost::ReadAudioFile(folder + name).Frames(), 4 * 48000);
  }
}

// A demo that fails leaves no folder of its own making; one that was there stays.
TEST_F(HostCommandsTest, AFailedDemoLeavesNoFolderItMade)
{
  // The module cannot be loaded, so the demo fails after it could have made new/demo; the folder
  // must not remain.
  const HostRun run =
      RunHost({"demo", PathOf("new/demo"), "--module", PathOf("missing.aaxplugin")});
  EXPECT_EQ(run.mExitCode, 1) << run.mErr;
  EXPECT_EQ(Lines(run.mErr).size(), 1u) << run.mErr;
  EXPECT_EQ(Listing(), std::vector<std::string>{});
  // mFolder existed before the run, so the failure must not remove it.
  const HostRun here = RunHost({"demo", mFolder, "--module", PathOf("missing.aaxplugin")});
  EXPECT_EQ(here.mExitCode, 1) << here.mErr;
  EXPECT_TRUE(std::filesystem::is_directory(mFolder));
  EXPECT_EQ(Listing(), std::vector<std::string>{});
}

// Every bad request: its exit code, one error line naming the problem, and no file left behind.
TEST_F(HostCommandsTest, BadInputGivesOneLineItsExitCodeAndNoFile)
{
  // Two channels, 2400 frames, so frames 0 to 2399 exist and frame 2400 is past the end of IN.
  WriteAudioFile(PathOf("in.wav"), TestSignal(2, 2400));
  WriteAudioFile(PathOf("three.wav"), TestSignal(3, 2400));
  WriteFile("text.wav", "not audio at all\n");
  // A copy of in.wav whose format chunk states a rate of 0.
  WriteFile("rate0.wav", WithSampleRate(vunohost::ReadWholeFile(PathOf("in.wav"), 1u << 20), 0));
  // Renders, as far as it goes, with a warning: an output that cannot be written is found
  // before that work, and its error is the one line.
  WriteShortFlac("short.flac");
  // An existing directory, used as an output name that cannot be written.
  ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0777), 0);
  // A second name for IN through a symbolic link.
  ASSERT_EQ(symlink(PathOf("in.wav").c_str(), PathOf("link.wav").c_str()), 0);
  // 52 zero bytes, the size of a whole stored chunk.
  WriteFile("state.bin", std::string(52, '\0'));
  ASSERT_EQ(symlink(PathOf("state.bin").c_str(), PathOf("state-link.bin").c_str()), 0);
  // A hard link to state.bin, which makes a third name for the same file besides the symbolic one.
  ASSERT_EQ(link(PathOf("state.bin").c_str(), PathOf("state-hard.bin").c_str()), 0);
  const std::vector<uint8_t> inputBytes = vunohost::ReadWholeFile(PathOf("in.wav"), 1u << 20);
  const std::vector<uint8_t> stateBytes = vunohost::ReadWholeFile(PathOf("state.bin"), 1u << 20);
  // Taken after all setup, so each case must leave exactly these names behind.
  const std::vector<std::string> before = Listing();

  const std::string in = PathOf("in.wav"), out = PathOf("out.wav"), state = PathOf("state.bin");
  const std::string shortFlac = PathOf("short.flac"), folder = PathOf("folder"),
                    nowhere = PathOf("no/such/folder");
  const struct
  {
    std::vector<std::string> mArguments;
    int mExitCode;
    std::string mMessage;
  } cases[] = {
      {{"render", PathOf("missing.wav"), out}, 1, "No such file"},
      {{"render", PathOf("text.wav"), out}, 1, "not an audio file"},
      {{"render", PathOf("three.wav"), out}, 1, "3 channels"},
      {{"render", in, in}, 2, "same file as IN"},
      {{"render", in, mFolder + "/./in.wav"}, 2, "same file as IN"},
      {{"render", in, PathOf("link.wav")}, 2, "same file as IN"},
      {{"render", PathOf("rate0.wav"), out}, 1, "its sample rate (0 Hz) is not usable"},
      {{"render", in, out, "--attack", "20"}, 2, "outside the range of Attack"},
      {{"render", in, out, "--attack", "15.0000001"},
       2,
       "15.0000001 is outside the range of Attack, -15 to 15"},
      {{"render", in, out, "--set", "10:sustain=-15.00000001"},
       2,
       "-15.00000001 is outside the range of Sustain"},
      {{"render", in, out, "--oversampling", "-1"}, 2, "outside the range of Oversampling"},
      {{"render", in, out, "--bypass", "0.5"},
       2,
       "0.5 is not a value of Bypass, which takes 0 or 1"},
      {{"render", in, out, "--oversampling", "0.5"},
       2,
       "0.5 is not a value of Oversampling, which takes 0 or 1"},
      {{"render", in, out, "--oversampling", "1e-9"}, 2, "1e-9 is not a value of Oversampling"},
      {{"render", in, out, "--set", "10:bypass=0.25"}, 2, "0.25 is not a value of Bypass"},
      {{"render", in, out, "--set", "10:oversampling=0.999"},
       2,
       "0.999 is not a value of Oversampling"},
      {{"render", in, out, "--set", "10:loudness=1"}, 2, "no parameter is named \"loudness\""},
      {{"render", in, out, "--set", "10=attack:1"}, 2, "expected FRAME:NAME=VALUE"},
      {{"render", in, out, "--set", "10:attack=loud"}, 2, "is not a number"},
      {{"render", in, out, "--set", "2400:attack=1"}, 2, "past the end of IN"},
      {{"render", in, out, "--block", "0"}, 2, "block size must be 1 to 8192"},
      {{"render", in, out, "--block", "8193"}, 2, "block size must be 1 to 8192"},
      {{"render", in, out, "--attack", "loud"}, 2, "--attack: \"loud\" is not a number"},
      {{"render", in, out, "--block", ""}, 2, "--block: the value is empty (\"\")"},
      {{"render", in, out, "--attack", ""}, 2, "--attack: the value is empty"},
      {{"render", in, out, "--sustain", ""}, 2, "--sustain: the value is empty"},
      {{"render", in, out, "--output", ""}, 2, "--output: the value is empty"},
      {{"render", in, out, "--bypass", ""}, 2, "--bypass: the value is empty"},
      {{"render", in, out, "--oversampling", ""}, 2, "--oversampling: the value is empty"},
      {{"render", in, out, "--set", ""}, 2, "--set: the value is empty"},
      {{"render", in, out, "--load-state", ""}, 2, "--load-state: the value is empty"},
      {{"render", in, out, "--save-state", ""}, 2, "--save-state: the value is empty"},
      {{"render", in, out, "--module", ""}, 2, "--module: the value is empty"},
      {{"render", "", out}, 2, "IN: the value is empty"},
      {{"render", in, ""}, 2, "OUT: the value is empty"},
      {{"editor", "--scale", ""}, 2, "--scale: the value is empty"},
      {{"editor", "--dpi", ""}, 2, "--dpi: the value is empty"},
      {{"editor", "--load-state", ""}, 2, "--load-state: the value is empty"},
      {{"editor", "--screenshot", ""}, 2, "--screenshot: the value is empty"},
      {{"state", "show", ""}, 2, "FILE: the value is empty"},
      {{"demo", ""}, 2, "DIR: the value is empty"},
      {{"render", in, out, "--frobnicate"}, 2, "--frobnicate"},
      {{"render", in}, 2, "OUT is required"},
      {{"render", in, out, "--module", PathOf("missing.aaxplugin")}, 1, "cannot load the module"},
      {{"render", in, out, "--module", PathOf("text.wav")}, 1, "cannot load the module"},
      {{"render", in, out, "--module", VUNO_FAILING_MODULE_PATH},
       1,
       "failed to register: -20004 (AAX_ERROR_NULL_OBJECT) (module: no descriptor for you)"},
      {{"render", in, out, "--load-state", PathOf("missing.bin")}, 1, "cannot read"},
      {{"render", in, PathOf("no/such/folder/out.wav")}, 1, "cannot write"},
      {{"render", shortFlac, nowhere + "/out.wav"}, 1, "cannot write " + nowhere + "/out.wav"},
      {{"render", shortFlac, folder}, 1, "cannot write " + folder + ": it is a directory"},
      {{"render", shortFlac, out, "--save-state", nowhere + "/state.bin"},
       1,
       "cannot write " + nowhere + "/state.bin"},
      {{"render", shortFlac, out, "--save-state", folder},
       1,
       "cannot write " + folder + ": it is a directory"},
      {{"editor", "--screenshot", nowhere + "/s.png"}, 1, "cannot write " + nowhere + "/s.png"},
      {{"editor", "--screenshot", folder}, 1, "cannot write " + folder + ": it is a directory"},
      {{"render", in, out, "--save-state", in},
       2,
       "--save-state " + in + " is the same file as IN"},
      {{"render", in, out, "--save-state", out}, 2, "is the same file as OUT"},
      {{"render", in, out, "--save-state", mFolder + "/./out.wav"}, 2, "is the same file as OUT"},
      {{"render", in, state, "--load-state", state},
       2,
       "OUT " + state + " is the same file as the --load-state file"},
      {{"render", in, PathOf("state-link.bin"), "--load-state", state},
       2,
       "same file as the --load-state file"},
      {{"render", in, PathOf("state-hard.bin"), "--load-state", state},
       2,
       "same file as the --load-state file"},
      {{"render", in, out, "--load-state", state, "--save-state", PathOf("state-link.bin")},
       2,
       "--save-state " + PathOf("state-link.bin") + " is the same file as the --load-state file"},
      {{"state", "show", PathOf("missing.bin")}, 1, "cannot read"},
      {{"state"}, 2, "subcommand is required"},
      {{"info", "--module", VUNO_FAILING_MODULE_PATH}, 1, "failed to register"},
      {{"sing"}, 2, "no command is named \"sing\""},
  };
  for (const auto& test : cases)
  {
    std::vector<std::string> arguments = test.mArguments;
    const bool hasModule =
        std::find(arguments.begin(), arguments.end(), "--module") != arguments.end();
    // Adds the usual module unless the case names its own. One-word requests such as {"state"} get
    // none, so their error is about the request itself.
    if (!hasModule && arguments[0] != "sing" && arguments.size() > 1)
      arguments.insert(arguments.end(), {"--module", ModulePath()});
    // The whole command line is joined, so a failure names the case it came from.
    std::string shown;
    for (const std::string& argument : arguments)
      shown += argument + " ";
    SCOPED_TRACE(shown);

    const HostRun run = RunHost(arguments);
    EXPECT_EQ(run.mExitCode, test.mExitCode) << run.mErr;
    const std::vector<std::string> lines = Lines(run.mErr);
    // Exactly one line: an extra warning, such as the short FLAC's, would fail here.
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    // A prefix test: the line must begin with the host's error tag.
    EXPECT_EQ(lines[0].rfind("vuno-host: error: ", 0), 0u) << lines[0];
    EXPECT_TRUE(Contains(lines[0], test.mMessage)) << lines[0];
    EXPECT_EQ(run.mOut, "");
    EXPECT_EQ(Listing(), before); // no OUT, no temporary file
    // Unchanged input bytes also cover the cases where OUT reaches IN through a link.
    EXPECT_EQ(vunohost::ReadWholeFile(in, 1u << 20), inputBytes);
    // The state file stays intact, including in the cases where it was named through its symbolic
    // link or its hard link.
    EXPECT_EQ(vunohost::ReadWholeFile(state, 1u << 20), stateBytes);
  }
}

} // namespace
} // namespace vuno_test
