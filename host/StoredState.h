// The plug-in's stored state as bytes: the editor geometry (int32 width, int32 height,
// float32 scale) and then one float64 per parameter, all little-endian, 52 bytes in all. Read
// as far as the bytes go, so that a short or long file can still be shown.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vunohost
{

constexpr size_t kStoredStateBytes = 52;
constexpr int kStoredParameterCount = 5;

struct StoredState
{
  size_t mLength = 0;             // bytes in the file
  std::optional<int32_t> mWidth;  // bytes 0..3
  std::optional<int32_t> mHeight; // bytes 4..7
  std::optional<float> mScale;    // bytes 8..11
  std::vector<double> mValues;    // the parameter values that are whole, in index order
};

StoredState ParseStoredState(const std::vector<uint8_t>& bytes);

} // namespace vunohost
