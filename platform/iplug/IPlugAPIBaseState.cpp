#include "IPlugAPIBase.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace iplug
{

namespace
{
constexpr double kStoredValueTolerance = 1e-5;

// A little-endian float64 read byte by byte: stored values need not be 8-byte aligned.
double ReadLittleEndianDouble(const unsigned char* bytes)
{
  uint64_t bits = 0;
  for (int b = 0; b < 8; ++b)
    bits |= uint64_t(bytes[b]) << (8 * b);
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}
} // namespace

bool IPlugAPIBase::CompareStoredParams(const void* storedValues, int startIdx) const
{
  const auto* bytes = static_cast<const unsigned char*>(storedValues);
  bool isEqual = true;
  // Every pair is visited, also after a mismatch.
  for (int i = 0; i < NParams(); ++i)
  {
    const float stored =
        static_cast<float>(ReadLittleEndianDouble(bytes + 8 * (std::ptrdiff_t(startIdx) + i)));
    const float live = static_cast<float>(GetParam(i)->Value());
    const float difference = std::fabs(stored - live);
    // A NaN difference fails the comparison as well.
    if (!(static_cast<double>(difference) < kStoredValueTolerance)) isEqual = false;
  }
  return isEqual;
}

} // namespace iplug
