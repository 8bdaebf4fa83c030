#include "StoredState.h"

#include <cstring>

#include "HostErrors.h"
#include "InputStream.h"

namespace vunohost
{

namespace
{
// Stored state is a few dozen bytes; a file this large is not one.
constexpr size_t kMaxStateFileBytes = 1u << 20;

// Little-endian, byte by byte: the values need not be aligned, and the host's byte order
// does not matter.
uint64_t ReadLittleEndian(const std::vector<uint8_t>& bytes, size_t offset, size_t width)
{
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= uint64_t(bytes[offset + i]) << (8 * i);
  return value;
}
} // namespace

StoredState ParseStoredState(const std::vector<uint8_t>& bytes)
{
  StoredState state;
  state.mLength = bytes.size();
  if (bytes.size() >= 4) state.mWidth = int32_t(uint32_t(ReadLittleEndian(bytes, 0, 4)));
  if (bytes.size() >= 8) state.mHeight = int32_t(uint32_t(ReadLittleEndian(bytes, 4, 4)));
  if (bytes.size() >= 12)
  {
    const uint32_t raw = uint32_t(ReadLittleEndian(bytes, 8, 4));
    float scale;
    std::memcpy(&scale, &raw, sizeof(scale));
    state.mScale = scale;
  }
  for (int i = 0; i < kStoredParameterCount; ++i)
  {
    const size_t offset = 12 + 8 * size_t(i);
    if (bytes.size() < offset + 8) break;
    const uint64_t raw = ReadLittleEndian(bytes, offset, 8);
    double value;
    std::memcpy(&value, &raw, sizeof(value));
    state.mValues.push_back(value);
  }
  return state;
}

std::vector<uint8_t> ReadStateFile(const std::string& path)
{
  std::vector<uint8_t> bytes = ReadWholeFile(path, kMaxStateFileBytes);
  if (bytes.size() != kStoredStateBytes)
    Warn(path + " holds " + std::to_string(bytes.size()) + " bytes, not " +
         std::to_string(kStoredStateBytes) +
         (bytes.size() < kStoredStateBytes
              ? "; reading what it holds"
              : "; the bytes after " + std::to_string(kStoredStateBytes) + " are ignored"));
  return bytes;
}

} // namespace vunohost
