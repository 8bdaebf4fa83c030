/*
 * Reads audio headers straight from a regular file. ReadWavHeader and ReadAiffClaimedFrames both
 * go through ReadRegularFile, which opens the path, hands a reader the descriptor and the file's
 * size, and gives nothing for a FIFO or device without reading from it. ReadHeader walks RIFF
 * chunks from byte 12, keeping the fmt fields and an RF64 ds64 data size, and stops at the data
 * chunk. ReadAiffFrames walks big-endian chunks to COMM. Both readers give up after kMaxChunks
 * chunks.
 */
#include "WavHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace vunohost
{

namespace
{
constexpr uint32_t kOpenSize = 0xFFFFFFFFu;       // a 32-bit size left open (a stream, or RF64's)
constexpr uint32_t kSoxPlaceholder = 0x7FFFF000u; // sox's data size for a length not known
constexpr int kMaxChunks = 1024; // a header of more chunks before its data is not one

// The first byte is the least significant: 0x10 0x27 with width 2 gives 0x2710, which is 10000.
uint64_t LittleEndian(const uint8_t* bytes, int width)
{
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

// The open file's bytes at an offset; false when the file ends before them.
bool ReadAt(int descriptor, uint64_t offset, uint8_t* bytes, size_t size)
{
  size_t done = 0;
  while (done < size)
  {
    const ssize_t got = pread(descriptor, bytes + done, size - done, off_t(offset + done));
    // A read error counts the same as the end of the file, so a damaged header is reported as one
    // that breaks off.
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

std::optional<WavHeader> ReadHeader(int descriptor, uint64_t fileBytes)
{
  uint8_t riff[12];
  if (!ReadAt(descriptor, 0, riff, sizeof(riff)) || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  const bool rf64 = std::memcmp(riff, "RF64", 4) == 0 || std::memcmp(riff, "BW64", 4) == 0;
  if (!rf64 && std::memcmp(riff, "RIFF", 4) != 0) return std::nullopt;

  WavHeader header;
  bool haveFormat = false;
  std::optional<uint64_t> longDataBytes; // RF64: the data size in its ds64 chunk
  uint64_t offset = sizeof(riff);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[8];
    if (!ReadAt(descriptor, offset, head, sizeof(head))) return std::nullopt;
    const uint32_t size = uint32_t(LittleEndian(head + 4, 4));
    const uint64_t body = offset + sizeof(head);
    // Channels sit at byte 2, the rate at 4 and the block align at 12. A fmt chunk shorter than 16
    // bytes is skipped, so a data chunk after it still finds no format and gives nothing.
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16)
    {
      uint8_t format[16];
      if (!ReadAt(descriptor, body, format, sizeof(format))) return std::nullopt;
      header.mChannels = int(LittleEndian(format + 2, 2));
      header.mSampleRate = uint32_t(LittleEndian(format + 4, 4));
      header.mBlockAlign = int(LittleEndian(format + 12, 2));
      haveFormat = true;
    }
    else if (std::memcmp(head, "ds64", 4) == 0 && size >= 16)
    {
      uint8_t sizes[16];
      if (!ReadAt(descriptor, body, sizes, sizeof(sizes))) return std::nullopt;
      // Bytes 8..15 of the ds64 body hold the 64-bit data size. It counts only if ds64 comes
      // before the data chunk.
      longDataBytes = LittleEndian(sizes + 8, 8);
    }
    else if (std::memcmp(head, "data", 4) == 0)
    {
      if (!haveFormat) return std::nullopt;
      // Everything from the data body to the end of the file: a 1000-byte file whose data body
      // starts at 44 holds 956.
      header.mHeldDataBytes = fileBytes > body ? fileBytes - body : 0;
      // If the size is open or a placeholder, mDataBytes stays 0, and CutShort never fires.
      if (rf64 && size == kOpenSize && longDataBytes)
        header.mDataBytes = *longDataBytes;
      else if (size == kOpenSize || size == kSoxPlaceholder)
        header.mDataSizeKnown = false;
      else
        header.mDataBytes = size;
      return header;
    }
    // A chunk of size 17 at offset 12 is followed by the next chunk at 12 + 8 + 17 + 1 = 38.
    offset = body + size + (size & 1u); // chunks are padded to an even size
  }
  return std::nullopt;
}

uint64_t BigEndian(const uint8_t* bytes, int width)
{
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

// What `read` finds in the open file (given its size) when the path names a regular file: a
// stream's bytes are not read ahead of libsndfile.
template <typename Result, typename Read>
std::optional<Result> ReadRegularFile(const std::string& path, Read read)
{
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status;
  std::optional<Result> result;
  // fstat happens on the opened descriptor, so the check is on the same file that is read.
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    result = read(descriptor, uint64_t(status.st_size));
  close(descriptor);
  return result;
}

std::optional<int64_t> ReadAiffFrames(int descriptor)
{
  uint8_t form[12];
  if (!ReadAt(descriptor, 0, form, sizeof(form)) || std::memcmp(form, "FORM", 4) != 0 ||
      (std::memcmp(form + 8, "AIFF", 4) != 0 && std::memcmp(form + 8, "AIFC", 4) != 0))
    return std::nullopt;
  uint64_t offset = sizeof(form);
  for (int chunk = 0; chunk < kMaxChunks; ++chunk)
  {
    uint8_t head[8];
    if (!ReadAt(descriptor, offset, head, sizeof(head))) return std::nullopt;
    const uint64_t size = BigEndian(head + 4, 4);
    if (std::memcmp(head, "COMM", 4) == 0)
    {
      // Only the first 6 bytes of COMM are read, so the channel count is skipped and the frame
      // count starts at byte 2.
      uint8_t common[6]; // channels (2 bytes), then the frames (4)
      if (size < sizeof(common) || !ReadAt(descriptor, offset + sizeof(head), common, 6))
        return std::nullopt;
      return int64_t(BigEndian(common + 2, 4));
    }
    offset += sizeof(head) + size + (size & 1u);
  }
  return std::nullopt;
}
} // namespace

bool IsPlaceholderLength(int64_t frames, int bytesPerFrame)
{
  // Both sizes are divided as unsigned integers, as a frame count derived from them would be. With
  // 4 bytes per frame, 0xFFFFFFFF gives 1073741823.
  return bytesPerFrame > 0 && (frames == int64_t(kOpenSize / uint32_t(bytesPerFrame)) ||
                               frames == int64_t(kSoxPlaceholder / uint32_t(bytesPerFrame)));
}

std::optional<int64_t> ReadAiffClaimedFrames(const std::string& path)
{
  return ReadRegularFile<int64_t>(path, [](int descriptor, uint64_t)
                                  { return ReadAiffFrames(descriptor); });
}

int64_t WavHeader::ClaimedFrames() const
{
  // A partial frame is dropped: 1002 bytes with a block align of 4 give 250 frames.
  return mBlockAlign > 0 ? int64_t(mDataBytes / uint64_t(mBlockAlign)) : 0;
}

std::optional<WavHeader> ReadWavHeader(const std::string& path)
{
  return ReadRegularFile<WavHeader>(path, ReadHeader);
}

} // namespace vunohost
