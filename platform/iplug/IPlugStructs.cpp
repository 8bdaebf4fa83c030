#include "IPlugStructs.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace iplug
{

namespace
{
// Bytes left free in every block below a multiple of the granule, so that the block and the
// allocator's own bookkeeping fit the granule together: the first block holds 4000 bytes.
constexpr int64_t kAllocatorHeadroom = 96;

// The capacity of a block that holds size bytes: the smallest multiple of the granule, less
// the headroom, that is at least size; no block for size 0. -1 when that does not fit an int.
int64_t CapacityFor(int64_t size, int64_t granule)
{
  if (size == 0 || granule <= 0) return size;
  int64_t capacity =
      (size + kAllocatorHeadroom + granule - 1) / granule * granule - kAllocatorHeadroom;
  return capacity > INT_MAX ? -1 : capacity;
}
} // namespace

StateBuffer::~StateBuffer()
{
  std::free(mData);
}

int StateBuffer::Append(const void* source, int n)
{
  if (n < 0) return 0;
  const int64_t newSize = int64_t(mSize) + n;
  if (newSize > INT_MAX) return 0;
  const int oldSize = mSize;
  if (!Resize(int(newSize))) return 0;
  if (n > 0) std::memcpy(mData + oldSize, source, size_t(n));
  return mSize;
}

int StateBuffer::ReadAt(void* destination, int n, int position) const
{
  if (position < 0 || n < 0 || int64_t(position) + n > mSize) return -1;
  if (n > 0) std::memcpy(destination, mData + position, size_t(n));
  return position + n;
}

bool StateBuffer::Resize(int newSize, bool allowShrinking)
{
  if (newSize < 0) newSize = 0;
  const int64_t capacity = CapacityFor(newSize, mGrowthGranule);
  if (capacity < 0) return false;

  const bool grow = newSize > mCapacity;
  const bool shrink = allowShrinking && capacity < mCapacity;
  if (grow || shrink)
  {
    if (capacity == 0)
    {
      std::free(mData);
      mData = nullptr;
    }
    else
    {
      // realloc keeps the old block, and this buffer with it, when it fails.
      void* block = std::realloc(mData, size_t(capacity));
      if (!block) return false;
      mData = static_cast<uint8_t*>(block);
    }
    mCapacity = int(capacity);
  }
  mSize = newSize;
  return true;
}

} // namespace iplug
