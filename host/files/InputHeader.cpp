#include "InputHeader.h"

#include <cmath>
#include <cstring>

#include "InputStream.h"

namespace vunohost
{

namespace
{
constexpr uint32_t kOpenSize = 0xFFFFFFFFu;       // a 32-bit size left open (a stream, or RF64's)
constexpr uint32_t kSoxPlaceholder = 0x7FFFF000u; // sox's WAV data size for a length not known
constexpr uint32_t kArecordPlaceholder = 0x80000000u;
constexpr uint16_t kExtensibleTag = 0xFFFE;
constexpr uint32_t kSoxAiffBytes = 0x7F000000u; // what sox's AIFF placeholder is made from
constexpr int kMaxChunks = 1024; // a header of more chunks before its data is not one

uint64_t LittleEndian(const uint8_t* bytes, int width)
{
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

uint64_t BigEndian(const uint8_t* bytes, int width)
{
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

// The input's bytes at an offset; false when it ends before them.
bool ReadAt(InputStream& input, uint64_t offset, uint8_t* bytes, size_t size)
{
  return input.ReadAt(offset, bytes, size) == size;
}

bool ReadForwardAt(InputStream& input, uint64_t offset, uint8_t* bytes, size_t size)
{
  return input.ReadForwardAt(offset, bytes, size) == size;
}

// The size of an ID3v2 tag at the input's start (some FLAC and MP3 files begin with one); 0
// without one.
uint64_t Id3Bytes(InputStream& input)
{
  uint8_t tag[10];
  if (!ReadAt(input, 0, tag, sizeof(tag)) || std::memcmp(tag, "ID3", 3) != 0) return 0;
  const uint64_t size = uint64_t(tag[6] & 0x7F) << 21 | uint64_t(tag[7] & 0x7F) << 14 |
                        uint64_t(tag[8] & 0x7F) << 7 | uint64_t(tag[9] & 0x7F);
  return sizeof(tag) + size + ((tag[5] & 0x10) ? 10 : 0); // a footer repeats the header
}
} // namespace

namespace
{
// The first 16 bytes of a WAV fmt chunk (W64's too).
void ReadFormat(const uint8_t* format, WavHeader& header)
{
  header.mFormatTag = int(LittleEndian(format, 2));
  header.mChannels = int(LittleEndian(format + 2, 2));
  header.mSampleRate = uint32_t(LittleEndian(format + 4, 4));
  header.mBlockAlign = int(LittleEndian(format + 12, 2));
  header.mBitsPerSample = int(LittleEndian(format + 14, 2));
}
} // namespace

int64_t WavHeader::ClaimedFrames() const
{
  return mBlockAlign > 0 ? int64_t(mDataBytes / uint64_t(mBlockAlign)) : 0;
}

bool IsWavPlaceholder(uint32_t dataBytes, int blockAlign)
{
  if (dataBytes == kOpenSize || dataBytes == kArecordPlaceholder || dataBytes == kSoxPlaceholder)
    return true;
  const uint32_t block = blockAlign > 0 ? uint32_t(blockAlign) : 1;
  return dataBytes == kSoxPlaceholder / block * block;
}

std::optional<WavHeader> ReadWavHeader(InputStream& input)
{
  uint8_t riff[12];
  if (!ReadAt(input, 0, riff, sizeof(riff)) || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  const bool rf64 = std::memcmp(riff, "RF64", 4) == 0 || std::memcmp(riff, "BW64", 4) == 0;
  if (!rf64 && std::memcmp(riff, "RIFF", 4) != 0) return std::nullopt;

  WavHeader header;
  bool haveFormat = false;
  const uint32_t riffBytes = uint32_t(LittleEndian(riff + 4, 4));
  std::optional<uint64_t> longDataBytes; // RF64: the data size in its ds64 chunk
  uint64_t offset = sizeof(riff);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[8];
    if (!ReadForwardAt(input, offset, head, sizeof(head))) return std::nullopt;
    const uint32_t size = uint32_t(LittleEndian(head + 4, 4));
    const uint64_t body = offset + sizeof(head);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16)
    {
      uint8_t format[26]; // the extensible subformat's tag at byte 24
      const size_t wanted = size >= 26 ? 26 : 16;
      if (!ReadForwardAt(input, body, format, wanted)) return std::nullopt;
      ReadFormat(format, header);
      if (header.mFormatTag == kExtensibleTag)
        header.mFormatTag = wanted == 26 ? int(LittleEndian(format + 24, 2)) : 0;
      haveFormat = true;
    }
    else if (std::memcmp(head, "ds64", 4) == 0 && size >= 16)
    {
      uint8_t sizes[16];
      if (!ReadForwardAt(input, body, sizes, sizeof(sizes))) return std::nullopt;
      longDataBytes = LittleEndian(sizes + 8, 8);
    }
    else if (std::memcmp(head, "data", 4) == 0)
    {
      if (!haveFormat) return std::nullopt;
      header.mDataOffset = body;
      if (rf64 && size == kOpenSize && longDataBytes)
      {
        // A 64-bit size left open, or one past any file's (it would be negative as a count).
        header.mDataBytes = *longDataBytes;
        header.mDataSizeKnown = *longDataBytes < (uint64_t(1) << 63);
      }
      else if (IsWavPlaceholder(size, header.mBlockAlign))
        header.mDataSizeKnown = false;
      else if (size == 0 && riffBytes == 8)
        header.mDataSizeKnown = false; // a file its writer never closed: its sizes never set
      else
        header.mDataBytes = size;
      return header;
    }
    offset = body + size + (size & 1u); // chunks are padded to an even size
  }
  return std::nullopt;
}

std::optional<WavHeader> ReadW64Header(InputStream& input)
{
  // "riff" and "wave" with their GUIDs' other 12 bytes: the first 40 bytes.
  constexpr uint64_t kChunkHead = 24; // a GUID and a 64-bit size
  const uint8_t kGuidTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  uint8_t riff[40];
  if (!ReadAt(input, 0, riff, sizeof(riff)) || std::memcmp(riff, "riff", 4) != 0 ||
      std::memcmp(riff + 24, "wave", 4) != 0)
    return std::nullopt;
  WavHeader header;
  bool haveFormat = false;
  uint64_t offset = sizeof(riff);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[kChunkHead];
    if (!ReadForwardAt(input, offset, head, sizeof(head))) return std::nullopt;
    const uint64_t size = LittleEndian(head + 16, 8);
    const uint64_t body = offset + kChunkHead;
    if (size < kChunkHead || std::memcmp(head + 4, kGuidTail, sizeof(kGuidTail)) != 0)
      return std::nullopt;
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= kChunkHead + 16)
    {
      uint8_t format[16];
      if (!ReadForwardAt(input, body, format, sizeof(format))) return std::nullopt;
      ReadFormat(format, header);
      // libsndfile reads an extensible W64 by its bits alone (float as 32-bit PCM): such a
      // file is left to it, so that it renders as it always did.
      if (header.mFormatTag == kExtensibleTag) header.mFormatTag = 0;
      haveFormat = true;
    }
    else if (std::memcmp(head, "data", 4) == 0)
    {
      if (!haveFormat) return std::nullopt;
      header.mDataOffset = body;
      header.mDataBytes = size - kChunkHead;
      return header;
    }
    offset += (size + 7) / 8 * 8; // chunks are padded to 8 bytes
  }
  return std::nullopt;
}

std::optional<CafHeader> ReadCafHeader(InputStream& input)
{
  uint8_t file[8];
  if (!ReadAt(input, 0, file, sizeof(file)) || std::memcmp(file, "caff", 4) != 0)
    return std::nullopt;
  CafHeader header;
  WavHeader& data = header.mData;
  bool haveDescription = false;
  uint64_t offset = sizeof(file);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[12]; // a type and a 64-bit size
    if (!ReadForwardAt(input, offset, head, sizeof(head))) return std::nullopt;
    const uint64_t size = BigEndian(head + 4, 8);
    const uint64_t body = offset + sizeof(head);
    if (std::memcmp(head, "desc", 4) == 0)
    {
      // The rate (a double), the format, its flags, bytes per packet, frames per packet,
      // channels, bits per channel.
      uint8_t description[32];
      if (size < sizeof(description) ||
          !ReadForwardAt(input, body, description, sizeof(description)) ||
          std::memcmp(description + 8, "lpcm", 4) != 0 || BigEndian(description + 20, 4) != 1)
        return std::nullopt;
      const uint64_t bits = BigEndian(description, 8);
      double rate;
      std::memcpy(&rate, &bits, sizeof(rate));
      // libsndfile rounds the rate to the nearest whole number.
      data.mSampleRate =
          rate >= 1.0 && rate < 4294967295.0 ? uint32_t(std::lrint(rate)) : uint32_t(0);
      const uint64_t flags = BigEndian(description + 12, 4);
      header.mFloat = (flags & 1) != 0;
      header.mLittleEndian = (flags & 2) != 0;
      data.mBlockAlign = int(BigEndian(description + 16, 4) & 0xFFFF);
      data.mChannels = int(BigEndian(description + 24, 4) & 0xFFFF);
      data.mBitsPerSample = int(BigEndian(description + 28, 4) & 0xFF);
      haveDescription = true;
    }
    else if (std::memcmp(head, "data", 4) == 0)
    {
      if (!haveDescription) return std::nullopt;
      data.mDataOffset = body + 4; // past the edit count
      data.mDataSizeKnown = size != ~uint64_t(0);
      data.mDataBytes = data.mDataSizeKnown && size >= 4 ? size - 4 : 0;
      return header;
    }
    if (size > (uint64_t(1) << 62)) return std::nullopt;
    offset = body + size;
  }
  return std::nullopt;
}

std::optional<AuHeader> ReadAuHeader(InputStream& input)
{
  uint8_t bytes[24];
  if (!ReadAt(input, 0, bytes, sizeof(bytes))) return std::nullopt;
  AuHeader header;
  header.mBigEndian = std::memcmp(bytes, ".snd", 4) == 0;
  if (!header.mBigEndian && std::memcmp(bytes, "dns.", 4) != 0) return std::nullopt;
  const auto field = [&](int at)
  { return uint32_t(header.mBigEndian ? BigEndian(bytes + at, 4) : LittleEndian(bytes + at, 4)); };
  WavHeader& data = header.mData;
  data.mDataOffset = field(4);
  const uint32_t size = field(8);
  header.mEncoding = field(12);
  data.mSampleRate = field(16);
  data.mChannels = int(field(20) > 0xFFFF ? 0 : field(20));
  const int sampleBytes[] = {0, 1, 1, 2, 3, 4, 4, 8};
  const int bytesPerSample = header.mEncoding == 27 ? 1
                             : header.mEncoding < 8 ? sampleBytes[header.mEncoding]
                                                    : 0;
  data.mBlockAlign = bytesPerSample * data.mChannels;
  data.mBitsPerSample = bytesPerSample * 8;
  if (data.mDataOffset < sizeof(bytes)) return std::nullopt;
  data.mDataSizeKnown = size != kOpenSize;
  data.mDataBytes = data.mDataSizeKnown ? size : 0;
  return header;
}

namespace
{
// The frames a COMM chunk's first 8 bytes (channels, frames, bits per sample) claim.
AiffLength CommonLength(const uint8_t* common)
{
  const uint64_t channels = BigEndian(common, 2);
  const uint64_t sampleBytes = (BigEndian(common + 6, 2) + 7) / 8;
  AiffLength length;
  length.mFrames = int64_t(BigEndian(common + 2, 4));
  // sox, writing into a stream, counts a large number of bytes down to samples and then
  // divides by the channels once more.
  if (channels > 0 && sampleBytes > 0)
  {
    const uint64_t samples = kSoxAiffBytes / sampleBytes / channels;
    length.mPlaceholder =
        uint64_t(length.mFrames) == samples / channels || uint64_t(length.mFrames) == samples;
  }
  return length;
}

// An 80-bit extended float's whole part, as libsndfile reads an AIFF rate: 0 for none it
// takes.
uint32_t ExtendedRate(const uint8_t* bytes)
{
  const int exponent = int(BigEndian(bytes, 2) & 0x7FFF) - 16383;
  if ((bytes[0] & 0x80) || exponent < 0 || exponent > 31) return 0;
  return uint32_t(BigEndian(bytes + 2, 4) >> (31 - exponent));
}
} // namespace

std::optional<AiffHeader> ReadAiffHeader(InputStream& input)
{
  uint8_t form[12];
  if (!ReadAt(input, 0, form, sizeof(form)) || std::memcmp(form, "FORM", 4) != 0) return {};
  const bool aifc = std::memcmp(form + 8, "AIFC", 4) == 0;
  if (!aifc && std::memcmp(form + 8, "AIFF", 4) != 0) return std::nullopt;
  AiffHeader header;
  WavHeader& data = header.mData;
  bool haveCommon = false;
  uint64_t offset = sizeof(form);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[8];
    if (!ReadForwardAt(input, offset, head, sizeof(head))) return std::nullopt;
    const uint64_t size = BigEndian(head + 4, 4);
    const uint64_t body = offset + sizeof(head);
    if (std::memcmp(head, "COMM", 4) == 0)
    {
      uint8_t common[22]; // channels, frames, bits, rate (10 bytes), AIFF-C's compression
      const size_t wanted = aifc ? 22 : 18;
      if (size < wanted || !ReadForwardAt(input, body, common, wanted)) return std::nullopt;
      data.mChannels = int(BigEndian(common, 2));
      data.mBitsPerSample = int(BigEndian(common + 6, 2));
      data.mSampleRate = ExtendedRate(common + 8);
      data.mBlockAlign = (data.mBitsPerSample + 7) / 8 * data.mChannels;
      if (aifc) std::memcpy(header.mCompression, common + 18, 4);
      if (!haveCommon) header.mLength = CommonLength(common);
      haveCommon = true;
    }
    else if (std::memcmp(head, "SSND", 4) == 0)
    {
      uint8_t sound[8]; // the data's offset past these, and a block size
      if (!haveCommon || size < 8 || !ReadForwardAt(input, body, sound, sizeof(sound)))
        return std::nullopt;
      const uint64_t skip = BigEndian(sound, 4);
      data.mDataOffset = body + sizeof(sound) + skip;
      data.mDataBytes = size >= 8 + skip ? size - 8 - skip : 0;
      data.mDataSizeKnown = !header.mLength.mPlaceholder;
      return header;
    }
    offset = body + size + (size & 1u);
  }
  return std::nullopt;
}

std::optional<AiffLength> ReadAiffLength(InputStream& input)
{
  uint8_t form[12];
  if (!ReadAt(input, 0, form, sizeof(form)) || std::memcmp(form, "FORM", 4) != 0 ||
      (std::memcmp(form + 8, "AIFF", 4) != 0 && std::memcmp(form + 8, "AIFC", 4) != 0))
    return std::nullopt;
  uint64_t offset = sizeof(form);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[8];
    if (!ReadAt(input, offset, head, sizeof(head))) return std::nullopt;
    const uint64_t size = BigEndian(head + 4, 4);
    if (std::memcmp(head, "COMM", 4) == 0)
    {
      uint8_t common[8]; // channels (2 bytes), frames (4), bits per sample (2)
      if (size < sizeof(common) || !ReadAt(input, offset + sizeof(head), common, sizeof(common)))
        return std::nullopt;
      return CommonLength(common);
    }
    offset += sizeof(head) + size + (size & 1u);
  }
  return std::nullopt;
}

std::optional<uint64_t> FlacTotalOffset(InputStream& input)
{
  const uint64_t start = Id3Bytes(input);
  // "fLaC", then the STREAMINFO block first: a block header of 4 bytes, then 34 bytes of which
  // bytes 13 to 17 end with the 36 bits of the total samples.
  uint8_t stream[4 + 4];
  if (!ReadAt(input, start, stream, sizeof(stream)) || std::memcmp(stream, "fLaC", 4) != 0 ||
      (stream[4] & 0x7F) != 0)
    return std::nullopt;
  return start + sizeof(stream) + 13;
}

std::optional<int64_t> ReadFlacLength(InputStream& input)
{
  const std::optional<uint64_t> at = FlacTotalOffset(input);
  uint8_t bytes[5];
  if (!at || !ReadAt(input, *at, bytes, sizeof(bytes))) return std::nullopt;
  const int64_t total = int64_t(uint64_t(bytes[0] & 0x0F) << 32 | BigEndian(bytes + 1, 4));
  if (total == 0) return std::nullopt;
  return total;
}

std::optional<int64_t> ReadMp3Length(InputStream& input)
{
  // The first frame after an ID3v2 tag: its header, its side information, then the tag.
  const uint64_t start = Id3Bytes(input);
  uint8_t frame[4 + 32 + 2 + 120 + 24];
  const size_t got = input.ReadAt(start, frame, sizeof(frame));
  if (got < sizeof(frame) || frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (frame[1] >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
  const int layer = (frame[1] >> 1) & 3;   // 1: Layer III
  if (version == 1 || layer != 1) return std::nullopt;
  const bool mono = ((frame[3] >> 6) & 3) == 3;
  const bool checksum = (frame[1] & 1) == 0;
  const size_t side = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const uint8_t* tag = frame + 4 + side + (checksum ? 2 : 0);
  if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) return std::nullopt;
  const uint64_t flags = BigEndian(tag + 4, 4);
  if ((flags & 1) == 0) return std::nullopt; // no frame count
  const int64_t frames = int64_t(BigEndian(tag + 8, 4));
  // After the count: the bytes (flag 2), the table of contents (4), the quality (8), then the
  // LAME tag with the encoder's delay and padding, 12 bits each, at its byte 21.
  const uint8_t* lame =
      tag + 12 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
  int64_t delay = 0, padding = 0;
  if (std::memcmp(lame, "LAME", 4) == 0 || std::memcmp(lame, "Lavc", 4) == 0 ||
      std::memcmp(lame, "Lavf", 4) == 0)
  {
    delay = int64_t(lame[21]) << 4 | lame[22] >> 4;
    padding = int64_t(lame[22] & 0x0F) << 8 | lame[23];
  }
  const int64_t samplesPerFrame = version == 3 ? 1152 : 576;
  const int64_t total = frames * samplesPerFrame - delay - padding;
  if (total <= 0) return std::nullopt;
  return total;
}

} // namespace vunohost
