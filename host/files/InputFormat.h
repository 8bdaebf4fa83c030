// What an input is, told from its first bytes before libsndfile is given any of them: the host
// reads a stated list of containers and refuses every other format libsndfile knows, since
// some of those decoders hang, print on stdout or invent audio from a few bytes. Main thread.
#pragma once

#include <string>

namespace vunohost
{

class InputStream;

enum class InputContainer
{
  kWav, // RIFF/WAVE, also WAVE_FORMAT_EXTENSIBLE and broadcast WAV
  kRF64,
  kW64,
  kAiff, // AIFF and AIFF-C
  kCaf,
  kAu,
  kFlac,
  kOgg,
  kMp3,
  kUnknown, // no header the host knows: audio without one is known only by its file's name
};

// The container the input's first bytes show. Throws HostError naming a format that the host
// recognises but does not read ("an SDS file").
InputContainer SniffContainer(InputStream& input);

// The host's name of a container, for messages ("WAV").
std::string ContainerName(InputContainer container);

} // namespace vunohost
