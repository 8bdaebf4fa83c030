// The framework's growable state buffer: appends, reads at a position, resizing, and what
// stays when the buffer cannot grow.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IPlugStructs.h"
#include "Sanitized.h"

using iplug::StateBuffer;

namespace
{
constexpr int kFirstBlockBytes = 4000; // from the 4096-byte growth granule

std::vector<uint8_t> Contents(const StateBuffer& buffer)
{
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.Size());
}

// A buffer holding the bytes 0, 1, 2, ... n-1.
void FillCounting(StateBuffer& buffer, int n)
{
  for (int i = 0; i < n; ++i)
  {
    const uint8_t byte = uint8_t(i);
    ASSERT_EQ(buffer.Append(&byte, 1), i + 1);
  }
}
} // namespace

TEST(StateBufferTest, StartsEmptyAndTakesItsFirstBlockOf4000Bytes)
{
  StateBuffer buffer;
  EXPECT_EQ(buffer.Size(), 0);
  EXPECT_EQ(buffer.Capacity(), 0);
  EXPECT_EQ(buffer.GetData(), nullptr);

  const int32_t width = 194;
  EXPECT_EQ(buffer.Put(width), 4);
  EXPECT_EQ(buffer.Capacity(), kFirstBlockBytes);
  const uint8_t* firstBlock = buffer.GetData();

  // The whole 52-byte chunk, and everything up to 4000 bytes, stays in that block.
  std::vector<uint8_t> rest(kFirstBlockBytes - 4, 0xAB);
  EXPECT_EQ(buffer.Append(rest.data(), int(rest.size())), kFirstBlockBytes);
  EXPECT_EQ(buffer.Capacity(), kFirstBlockBytes);
  EXPECT_EQ(buffer.GetData(), firstBlock);

  // One byte more moves the data into the next granule's block.
  const uint8_t one = 0xCD;
  EXPECT_EQ(buffer.Append(&one, 1), kFirstBlockBytes + 1);
  EXPECT_EQ(buffer.Capacity(), 4096 + kFirstBlockBytes);
  int32_t readBack = 0;
  EXPECT_EQ(buffer.Get(readBack, 0), 4);
  EXPECT_EQ(readBack, 194);
  EXPECT_EQ(buffer.GetData()[kFirstBlockBytes - 1], 0xAB);
  EXPECT_EQ(buffer.GetData()[kFirstBlockBytes], 0xCD);
}

TEST(StateBufferTest, AppendsAtTheEndAndReadsBackAtPositions)
{
  StateBuffer buffer;
  const int32_t height = 527;
  const float scale = 1.5f;
  const double value = -3.25;
  EXPECT_EQ(buffer.Put(height), 4);
  EXPECT_EQ(buffer.Put(scale), 8);
  EXPECT_EQ(buffer.Put(value), 16);
  // Little-endian: 527 is 0F 02 00 00.
  EXPECT_EQ(buffer.GetData()[0], 0x0F);
  EXPECT_EQ(buffer.GetData()[1], 0x02);

  int32_t h = 0;
  float s = 0.0f;
  double v = 0.0;
  int position = buffer.Get(h, 0);
  EXPECT_EQ(position, 4);
  position = buffer.Get(s, position);
  EXPECT_EQ(position, 8);
  position = buffer.Get(v, position);
  EXPECT_EQ(position, 16);
  EXPECT_EQ(h, 527);
  EXPECT_EQ(s, 1.5f);
  EXPECT_EQ(v, -3.25);

  // An empty append changes nothing and reports the size.
  EXPECT_EQ(buffer.Append(&value, 0), 16);
  EXPECT_EQ(buffer.Size(), 16);
}

TEST(StateBufferTest, ReadAtGivesMinusOneAndLeavesTheDestinationWhenTheDataRunsShort)
{
  StateBuffer buffer;
  FillCounting(buffer, 10);

  struct Case
  {
    int n;
    int position;
    int expected;
  };
  const Case cases[] = {
      {4, 0, 4},   {4, 6, 10},  {0, 10, 10},      {1, 10, -1},      {4, 7, -1},
      {4, -1, -1}, {0, -1, -1}, {-1, 0, -1},      {4, INT_MAX, -1}, {INT_MAX, 1, -1},
      {10, 0, 10}, {11, 0, -1}, {4, INT_MIN, -1},
  };
  for (const Case& c : cases)
  {
    uint8_t destination[16];
    std::memset(destination, 0xEE, sizeof(destination));
    EXPECT_EQ(buffer.ReadAt(destination, c.n, c.position), c.expected)
        << "n " << c.n << " at " << c.position;
    for (int i = 0; i < 16; ++i)
    {
      const bool copied = c.expected >= 0 && i < c.n;
      EXPECT_EQ(destination[i], copied ? uint8_t(c.position + i) : 0xEE)
          << "byte " << i << " for n " << c.n << " at " << c.position;
    }
  }

  // A buffer that never held anything reads nothing.
  StateBuffer empty;
  uint8_t byte = 0x11;
  EXPECT_EQ(empty.ReadAt(&byte, 1, 0), -1);
  EXPECT_EQ(empty.ReadAt(&byte, 0, 0), 0);
  EXPECT_EQ(byte, 0x11);
}

TEST(StateBufferTest, ResizeSetsTheSizeKeepsTheDataAndCountsANegativeSizeAsZero)
{
  StateBuffer buffer;
  EXPECT_TRUE(buffer.Resize(52));
  EXPECT_EQ(buffer.Size(), 52);
  EXPECT_EQ(buffer.Capacity(), kFirstBlockBytes);

  StateBuffer grown;
  FillCounting(grown, 100);
  EXPECT_TRUE(grown.Resize(10000));
  EXPECT_EQ(grown.Size(), 10000);
  EXPECT_GE(grown.Capacity(), 10000);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(grown.GetData()[i], uint8_t(i));

  // Shrinking without permission keeps the block; the size follows.
  const int capacity = grown.Capacity();
  EXPECT_TRUE(grown.Resize(20));
  EXPECT_EQ(grown.Size(), 20);
  EXPECT_EQ(grown.Capacity(), capacity);
  EXPECT_TRUE(grown.Resize(20, true));
  EXPECT_EQ(grown.Capacity(), kFirstBlockBytes);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(grown.GetData()[i], uint8_t(i));

  EXPECT_TRUE(grown.Resize(-5));
  EXPECT_EQ(grown.Size(), 0);
  uint8_t byte = 0;
  EXPECT_EQ(grown.ReadAt(&byte, 1, 0), -1);
  EXPECT_EQ(grown.Append(&byte, 1), 1); // appends again from the start
}

// Sizes whose block would not fit an int are refused before any allocation, and so is a
// negative count: the buffer stays exactly as it was.
TEST(StateBufferTest, GrowthThatWouldOverflowIsRefusedAndKeepsTheData)
{
  StateBuffer buffer;
  FillCounting(buffer, 12);
  const std::vector<uint8_t> before = Contents(buffer);
  const uint8_t* block = buffer.GetData();

  // The largest block that fits an int holds 2^31 - 96 bytes; anything above is refused.
  for (int size : {INT_MAX, INT_MAX - 50, INT_MAX - 94})
    EXPECT_FALSE(buffer.Resize(size));
  EXPECT_EQ(buffer.Append(block, INT_MAX - 5), 0);
  EXPECT_EQ(buffer.Append(block, -1), 0);
  EXPECT_EQ(buffer.Append(block, INT_MIN), 0);

  EXPECT_EQ(buffer.Size(), 12);
  EXPECT_EQ(buffer.Capacity(), kFirstBlockBytes);
  EXPECT_EQ(buffer.GetData(), block);
  EXPECT_EQ(Contents(buffer), before);
}

// A real allocation failure: in a child process whose address space is capped just above
// what it already uses, a 1 GiB growth cannot be allocated. Exits 0 when the buffer kept its
// block, size and bytes.
[[noreturn]] void GrowUnderAddressSpaceCap()
{
  StateBuffer buffer;
  for (int i = 0; i < 52; ++i)
  {
    const uint8_t byte = uint8_t(i * 7);
    buffer.Append(&byte, 1);
  }
  const uint8_t* block = buffer.GetData();

  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r"))
  {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) _exit(2);
  const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);

  const bool grew = buffer.Resize(1 << 30);
  const uint8_t byte = 0x5A;
  const int appended = buffer.Append(&byte, (1 << 30) - 52);
  bool same =
      buffer.GetData() == block && buffer.Size() == 52 && buffer.Capacity() == kFirstBlockBytes;
  for (int i = 0; i < 52 && same; ++i)
    same = buffer.GetData()[i] == uint8_t(i * 7);
  _exit(!grew && appended == 0 && same ? 0 : 1);
}

TEST(StateBufferTest, FailedAllocationKeepsTheOldBlockAndSize)
{
#ifdef VUNO_TEST_SANITIZED
  GTEST_SKIP() << "sanitizers reserve more address space than the cap allows";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowUnderAddressSpaceCap(), ::testing::ExitedWithCode(0), "");
#endif
}
