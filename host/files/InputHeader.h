// What an input's container states about its audio, read from its first bytes through the
// input's one stream: libsndfile quietly takes a file whose header claims more audio than the
// file holds for the shorter file it is, counts an MP3's frames by estimate, takes a writer's
// placeholder for a length, and refuses a WAV file of rate 0 with an internal message. Main
// thread.
#pragma once

#include <cstdint>
#include <optional>

namespace vunohost
{

class InputStream;

struct WavHeader
{
  uint32_t mSampleRate = 0;
  int mChannels = 0;
  int mBlockAlign = 0;        // bytes per frame
  int mFormatTag = 0;         // WAVE_FORMAT_PCM (1) ...; an extensible file's subformat
  int mBitsPerSample = 0;     // as the fmt chunk gives them
  uint64_t mDataOffset = 0;   // the audio data's first byte
  uint64_t mDataBytes = 0;    // the audio data's size as the header gives it
  bool mDataSizeKnown = true; // false for a writer's placeholder or a size left open

  // The frames the header claims; 0 without a frame size.
  int64_t ClaimedFrames() const;
};

// The header of a RIFF/WAVE or RF64 input up to its audio data; nothing for an input of
// another format, or one whose header breaks off before the data. Chunks before the data are
// read past on a stream, however long (see InputStream::ReadForwardAt).
std::optional<WavHeader> ReadWavHeader(InputStream& input);

// The header of a Sony Wave64 input up to its audio data, in a WAV header's fields: its chunks
// are named by GUIDs and sized in 64 bits, the header included, but its fmt chunk is WAV's.
// Nothing for another input, or one whose header breaks off before the data.
std::optional<WavHeader> ReadW64Header(InputStream& input);

// The header of a CAF input up to its audio data: its desc chunk (linear PCM or float, in
// either byte order), and the data chunk's size, -1 for one left open. Nothing for another
// input, another encoding, or one whose header breaks off before the data.
struct CafHeader
{
  WavHeader mData; // mFormatTag unused
  bool mFloat = false;
  bool mLittleEndian = false;
};
std::optional<CafHeader> ReadCafHeader(InputStream& input);

// The header of an AU (Sun/NeXT) input: its audio data's place and size, and its encoding as
// the header numbers it (1 mu-law, 2 to 5 PCM of 8 to 32 bits, 6 float, 7 double, 27 A-law);
// nothing for another input or one shorter than the header. The data size 0xFFFFFFFF is left
// open, as a stream writes it.
struct AuHeader
{
  WavHeader mData; // the same fields as a WAV header's, but mFormatTag
  uint32_t mEncoding = 0;
  bool mBigEndian = true; // ".snd"; "dns." is little-endian
};
std::optional<AuHeader> ReadAuHeader(InputStream& input);

// True for a size that a streaming writer puts in a WAV file's data chunk while it does not
// know the length: 0xFFFFFFFF (ffmpeg and others), 2 GiB (arecord), and sox's 0x7FFFF000,
// also rounded down to whole blocks of `blockAlign` bytes as sox writes it.
bool IsWavPlaceholder(uint32_t dataBytes, int blockAlign);

// The frames the COMM chunk of an AIFF or AIFF-C input claims, and whether that is the
// placeholder sox writes into a stream; nothing for an input of another format, or one whose
// header breaks off before it.
struct AiffLength
{
  int64_t mFrames = 0;
  bool mPlaceholder = false;
};
std::optional<AiffLength> ReadAiffLength(InputStream& input);

// The header of an AIFF or AIFF-C input up to its sound data, where COMM comes before SSND:
// the data's place and the bytes the SSND chunk gives it (libsndfile's count of the frames,
// not COMM's), the sample format, and AIFF-C's compression type ("NONE" for AIFF). Nothing for
// another input or one whose header breaks off.
struct AiffHeader
{
  WavHeader mData; // mFormatTag unused; mDataSizeKnown false for sox's placeholder
  char mCompression[4] = {'N', 'O', 'N', 'E'};
  AiffLength mLength; // the first COMM chunk's, as ReadAiffLength gives it
};
std::optional<AiffHeader> ReadAiffHeader(InputStream& input);

// The total samples a FLAC input's STREAMINFO states; nothing where it states none (0).
std::optional<int64_t> ReadFlacLength(InputStream& input);
// The offset of the five bytes whose low 36 bits are that total; nothing for another input.
std::optional<uint64_t> FlacTotalOffset(InputStream& input);

// The frames an MP3's Xing or Info tag states, less the encoder's delay and padding that its
// LAME tag gives; nothing for an MP3 without such a tag.
std::optional<int64_t> ReadMp3Length(InputStream& input);

} // namespace vunohost
