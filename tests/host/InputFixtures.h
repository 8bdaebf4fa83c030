// Inputs the input tests make for themselves: audio files libsndfile writes, a float WAV's
// bytes with any data size in its header, and the writing end of a FIFO the host reads.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "AudioFile.h"

namespace vuno_test
{

// `frames` of TestSignal written by libsndfile into `path` in `format`. False where this
// libsndfile cannot write the format: a fixture the test needs, so the caller fails the case
// (every format used here is one libsndfile 1.2 writes).
bool WriteSound(const std::string& path, int format, int channels, int frames,
                int sampleRate = 48000);

// A 32-bit float WAV file's bytes whose header gives `dataBytes` as its data's size (a RIFF
// size past 4 GiB is left open), whatever the audio that follows.
std::string FloatWavBytes(const vunohost::AudioData& audio, uint32_t dataBytes);

// The FIFO opened for writing once `reader` has opened it to read, blocking from then on.
// Opened without blocking and retried within a bound, so that a host that ends or hangs before
// its open fails the case instead of stalling the test: -1 then.
int OpenFifoWriter(const std::string& fifo, pid_t reader);

} // namespace vuno_test
