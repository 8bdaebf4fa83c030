/*
 * Builds inputs by three routes: WriteSound has libsndfile encode TestSignal, FloatWavBytes lays
 * out a float WAV by hand with any stated data size, and OpenFifoWriter opens a FIFO's write end
 * once the host has opened it to read.
 */
#include "InputFixtures.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "HostTestSupport.h"
#include "WaitUntil.h"

namespace vuno_test
{

bool WriteSound(const std::string& path, int format, int channels, int frames, int sampleRate)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  // The format is checked before sf_open, so an unwritable one creates no file.
  if (!sf_format_check(&info)) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const vunohost::AudioData audio = TestSignal(channels, frames, sampleRate);
  std::vector<float> interleaved;
  // Interleaved frame by frame, as sf_writef_float takes them: L0 R0 L1 R1 for stereo.
  for (int i = 0; i < frames; ++i)
    for (const auto& channel : audio.mChannels)
      interleaved.push_back(channel[size_t(i)]);
  sf_writef_float(file, interleaved.data(), frames);
  sf_close(file);
  return true;
}

std::string FloatWavBytes(const vunohost::AudioData& audio, uint32_t dataBytes)
{
  const uint32_t channels = uint32_t(audio.mChannels.size());
  std::string bytes = "RIFF";
  // The 36 covers WAVE, the 24-byte fmt chunk and the data header; a dataBytes near 2^32 is
  // clamped at 0xFFFFFFFF.
  PutInteger(bytes, std::min<uint64_t>(uint64_t(dataBytes) + 36, 0xFFFFFFFFu), 4);
  bytes += "WAVEfmt ";
  PutInteger(bytes, 16, 4);
  PutInteger(bytes, 3, 2); // IEEE float
  PutInteger(bytes, channels, 2);
  PutInteger(bytes, uint32_t(audio.mSampleRate), 4);
  // Byte rate: 48000 Hz stereo gives 48000 * 2 * 4 = 384000.
  PutInteger(bytes, uint32_t(audio.mSampleRate) * channels * 4, 4);
  PutInteger(bytes, channels * 4, 2);
  PutInteger(bytes, 32, 2);
  bytes += "data";
  PutInteger(bytes, dataBytes, 4);
  for (int64_t i = 0; i < audio.Frames(); ++i)
    for (const auto& channel : audio.mChannels)
    {
      uint32_t bits;
      std::memcpy(&bits, &channel[size_t(i)], 4);
      PutInteger(bytes, bits, 4);
    }
  return bytes;
}

int OpenFifoWriter(const std::string& fifo, pid_t reader)
{
  int fd = -1;
  // ENXIO until the reader has opened it.
  const auto opened = [&]
  {
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Stops on success, on any error other than ENXIO, or once the reader has exited and so will
    // never open the FIFO.
    return fd >= 0 || errno != ENXIO || Exited(reader);
  };
  if (!WaitUntil(opened) || fd < 0) return -1;
  // Clears O_NONBLOCK so that later writes block.
  if (fcntl(fd, F_SETFL, 0) != 0)
  {
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace vuno_test
