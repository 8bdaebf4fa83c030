/*
 * Tells an input's container from at most 32 bytes read at its start, and refuses by name the
 * formats libsndfile knows that the host does not read. SniffContainer reads once at offset 0; an
 * ID3v2 tag makes it read again just past the tag, where only FLAC or MPEG audio are looked for.
 * The containers the host reads are matched first, so a refused signature is looked for only when
 * none of them matched. ContainerName gives the names used in messages.
 */
#include "InputFormat.h"

#include <cstdint>
#include <cstring>

#include "HostErrors.h"
#include "InputStream.h"

namespace vunohost
{

namespace
{
// Enough for the longest signature matched at offset 0 (20 bytes) and for W64's "wave" at bytes 24
// to 27.
constexpr size_t kSniffBytes = 32;

// The formats libsndfile reads that the host refuses, by the bytes they start with.
const struct
{
  const char* mMagic;
  size_t mOffset;
  const char* mName;
} kRefused[] = {
    {"8SVX", 8, "an IFF/8SVX file"},
    {"16SV", 8, "an IFF/16SV file"},
    {" paf", 0, "a PAF file"},
    {"fap ", 0, "a PAF file"},
    {"Creative Voice File", 0, "a VOC file"},
    {"2BIT", 0, "an AVR file"},
    {"NIST_1A", 0, "a NIST file"},
    {"MATLAB 5.0", 0, "a MAT5 file"},
    {"PVF1", 0, "a PVF file"},
    {"Extended Instrument:", 0, "an XI file"},
    {"ALawSoundFile**", 0, "a WVE file"},
    {"RIFX", 0, "a big-endian WAV (RIFX) file"},
    {"wvpk", 0, "a WavPack file"},
};

// The bytes read may be fewer than kSniffBytes, so a signature that would run past them never
// matches: a 3-byte input cannot be "RIFF".
bool At(const uint8_t* bytes, size_t size, size_t offset, const char* magic)
{
  const size_t length = std::strlen(magic);
  return offset + length <= size && std::memcmp(bytes + offset, magic, length) == 0;
}

// An MPEG audio frame's header: the sync bits, a layer, a bit rate and a sample rate.
bool IsMpegFrame(const uint8_t* bytes, size_t size)
{
  if (size < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const int version = (bytes[1] >> 3) & 3, layer = (bytes[1] >> 1) & 3;
  const int bitRate = bytes[2] >> 4, sampleRate = (bytes[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitRate != 15 && sampleRate != 3;
}

// IRCAM's four magic numbers, in either byte order.
bool IsIrcam(const uint8_t* bytes, size_t size)
{
  if (size < 4) return false;
  // The big-endian form needs byte 3 zero and the little-endian one byte 0 zero; the remaining
  // middle byte is the kind, accepted from 1 to 4.
  const bool big = bytes[0] == 0x64 && bytes[1] == 0xA3 && bytes[3] == 0;
  const bool little = bytes[3] == 0x64 && bytes[2] == 0xA3 && bytes[0] == 0;
  const int kind = big ? bytes[2] : bytes[1];
  return (big || little) && kind >= 1 && kind <= 4;
}
} // namespace

InputContainer SniffContainer(InputStream& input)
{
  uint8_t bytes[kSniffBytes];
  size_t size = input.ReadAt(0, bytes, sizeof(bytes));
  uint64_t start = 0;
  // The tag's size is four bytes of 7 bits each, past a 10-byte header: bytes 00 00 02 01 give 2
  // << 7 | 1 = 257, so the audio is looked for at 267, or at 277 when flag 0x10 adds a footer.
  if (At(bytes, size, 0, "ID3") && size >= 10)
  {
    // An ID3v2 tag before FLAC or MPEG audio: what follows it tells.
    start = 10 + (uint64_t(bytes[6] & 0x7F) << 21 | uint64_t(bytes[7] & 0x7F) << 14 |
                  uint64_t(bytes[8] & 0x7F) << 7 | uint64_t(bytes[9] & 0x7F));
    if (bytes[5] & 0x10) start += 10; // a footer
    // After a tag, anything but FLAC or MPEG audio is kUnknown, a refused format included.
    size = input.ReadAt(start, bytes, sizeof(bytes));
    if (At(bytes, size, 0, "fLaC")) return InputContainer::kFlac;
    if (IsMpegFrame(bytes, size)) return InputContainer::kMp3;
    return InputContainer::kUnknown;
  }
  if ((At(bytes, size, 0, "RIFF") && At(bytes, size, 8, "WAVE"))) return InputContainer::kWav;
  if ((At(bytes, size, 0, "RF64") || At(bytes, size, 0, "BW64")) && At(bytes, size, 8, "WAVE"))
    return InputContainer::kRF64;
  if (At(bytes, size, 0, "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1") &&
      At(bytes, size, 24, "wave"))
    return InputContainer::kW64;
  if (At(bytes, size, 0, "FORM") && (At(bytes, size, 8, "AIFF") || At(bytes, size, 8, "AIFC")))
    return InputContainer::kAiff;
  if (At(bytes, size, 0, "caff")) return InputContainer::kCaf;
  if (At(bytes, size, 0, ".snd") || At(bytes, size, 0, "dns.")) return InputContainer::kAu;
  if (At(bytes, size, 0, "fLaC")) return InputContainer::kFlac;
  if (At(bytes, size, 0, "OggS")) return InputContainer::kOgg;
  if (IsMpegFrame(bytes, size)) return InputContainer::kMp3;

  const char* found = nullptr;
  // No break: every entry is tried, and a later match, then SDS and IRCAM below, replaces an
  // earlier one.
  for (const auto& refused : kRefused)
    if (At(bytes, size, refused.mOffset, refused.mMagic)) found = refused.mName;
  if (size >= 2 && bytes[0] == 0xF0 && bytes[1] == 0x7E) found = "an SDS (MIDI sample dump) file";
  if (IsIrcam(bytes, size)) found = "an IRCAM file";
  if (found)
    throw HostError("cannot read " + input.Path() + ": it is " + found +
                    ", a format the host does not read");
  // Also reached for an input shorter than every signature, an empty one included.
  return InputContainer::kUnknown;
}

std::string ContainerName(InputContainer container)
{
  switch (container)
  {
  case InputContainer::kWav:
    return "WAV";
  case InputContainer::kRF64:
    return "RF64";
  case InputContainer::kW64:
    return "W64";
  case InputContainer::kAiff:
    return "AIFF";
  case InputContainer::kCaf:
    return "CAF";
  case InputContainer::kAu:
    return "AU";
  case InputContainer::kFlac:
    return "FLAC";
  case InputContainer::kOgg:
    return "Ogg";
  case InputContainer::kMp3:
    return "MP3";
  case InputContainer::kUnknown:
    break;
  }
  // kUnknown breaks out of the switch to this name, as would any value outside the enumerators.
  return "headerless audio";
}

} // namespace vunohost
