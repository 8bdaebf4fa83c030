// The plug-in's stored state as bytes: the editor geometry (int32 width, int32 height,
// float32 scale) and then one float64 per parameter, all little-endian, 52 bytes in all. Read
// as far as the bytes go, so that a short or long file can still be shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// A state chunk file as every command reads it (--load-state, state show): the whole file, with
// one warning when it does not hold the 52 bytes of a stored state, since the plug-in takes any
// bytes as far as they go and a file that is no state (a WAV file, say) would restore nonsense
// without a word. Throws HostError for a missing, unreadable or larger than 1 MiB file.
std::vector<uint8_t> ReadStateFile(const std::string& path);

} // namespace vunohost
