// Stored state chunks built byte by byte in tests, independently of the state writer:
// int32 width, int32 height, float32 scale, then five float64 values, all little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "IPlugStructs.h"
#include "VUNOParameters.h"

namespace vuno_test
{

constexpr int kChunkBytes = 52;

using ParamValues = std::array<double, kParamCount>;

// The values of a fresh instance: Attack, Sustain, Output 0 dB, engaged, no oversampling.
constexpr ParamValues kDefaultValues{0.0, 0.0, 0.0, 1.0, 0.0};

inline void PutLittleEndian(std::vector<uint8_t>& bytes, uint64_t bits, int width)
{
  for (int b = 0; b < width; ++b)
    bytes.push_back(uint8_t(bits >> (8 * b)));
}

inline std::vector<uint8_t> MakeChunk(int32_t width, int32_t height, float scale,
                                      const ParamValues& values)
{
  std::vector<uint8_t> bytes;
  PutLittleEndian(bytes, uint32_t(width), 4);
  PutLittleEndian(bytes, uint32_t(height), 4);
  uint32_t scaleBits;
  std::memcpy(&scaleBits, &scale, 4);
  PutLittleEndian(bytes, scaleBits, 4);
  for (double value : values)
  {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutLittleEndian(bytes, bits, 8);
  }
  return bytes;
}

// The first n bytes of a chunk in a state buffer, as a chunk method would hand them over.
inline void FillBuffer(iplug::StateBuffer& buffer, const std::vector<uint8_t>& bytes, size_t n)
{
  buffer.Append(bytes.data(), int(n));
}

inline std::vector<uint8_t> BufferBytes(const iplug::StateBuffer& buffer)
{
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.Size());
}

} // namespace vuno_test
