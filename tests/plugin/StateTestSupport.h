// Helpers for the stored-state tests: chunks built byte by byte, independently of the state
// writer (int32 width, int32 height, float32 scale, then five float64 values, little-endian);
// parameter values set and read as the framework does; engine settings checked against the
// parameters; and memory that ends at an inaccessible page, so that a read past the end of
// a chunk crashes in any build.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace vuno_test
{

constexpr int kChunkBytes = 52;
constexpr AAX_CTypeID kChunkID = AAX_FourCC('V', 'N', 'O', '1');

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

// Sets every parameter the way the framework does: a clamped store, then the hook.
inline void SetValues(VUNO& plugin, const ParamValues& values)
{
  for (int i = 0; i < kParamCount; ++i)
  {
    plugin.GetParam(i)->Set(values[size_t(i)]);
    plugin.OnParamValueChanged(i);
  }
}

inline ParamValues Values(const VUNO& plugin)
{
  ParamValues values;
  for (int i = 0; i < kParamCount; ++i)
    values[size_t(i)] = plugin.GetParam(i)->Value();
  return values;
}

// Engine settings that no parameter value produces, so that a parameter that was not
// announced shows.
inline void ScrambleEngineSettings(VUNO& plugin)
{
  vuno_test::Inspect(plugin).mOutputGain = -1.0;
  vuno_test::Inspect(plugin).mEngaged = 7;
  vuno_test::Inspect(plugin).mOversample.Store(OversampleSetting{5, 5});
  vuno_test::Inspect(plugin).mAttackMap.mOutput = 12345.0;
  vuno_test::Inspect(plugin).mSustainMap.mOutput = 12345.0;
}

// Every engine setting follows its parameter: the maps take -15..15 dB onto -100..100, the
// output gain is 10^(dB/20), the switches are 0 or 1, oversampling doubles with 64 samples.
inline void ExpectEngineFollowsParameters(const VUNO& plugin)
{
  const ParamValues v = Values(plugin);
  EXPECT_NEAR(vuno_test::Inspect(plugin).mAttackMap.mOutput.load(), v[kAttack] * 200.0 / 30.0,
              1e-9);
  EXPECT_NEAR(vuno_test::Inspect(plugin).mSustainMap.mOutput.load(), v[kSustain] * 200.0 / 30.0,
              1e-9);
  EXPECT_NEAR(vuno_test::Inspect(plugin).mOutputGain.load(), std::pow(10.0, v[kOutput] / 20.0),
              1e-12);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), int32_t(v[kBypass]));
  const OversampleSetting oversample = vuno_test::Inspect(plugin).mOversample.Load();
  EXPECT_EQ(oversample.mOversampleFactor, v[kOversampling] == 1.0 ? 2 : 0);
  EXPECT_EQ(oversample.mOversampleLatency, v[kOversampling] == 1.0 ? 64 : 0);
}

// Two pages, the second inaccessible: bytes placed with EndingAtGuard are followed by it.
class GuardPage
{
public:
  GuardPage()
  {
    mPageSize = size_t(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * mPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    mPages = static_cast<uint8_t*>(pages);
    if (mprotect(mPages + mPageSize, mPageSize, PROT_NONE) != 0) mPages = nullptr;
  }
  ~GuardPage()
  {
    if (mPages) munmap(mPages, 2 * mPageSize);
  }
  GuardPage(const GuardPage&) = delete;
  GuardPage& operator=(const GuardPage&) = delete;

  bool Ready() const { return mPages != nullptr; }
  // Room for n bytes that end exactly where the guard page begins.
  uint8_t* EndingAtGuard(size_t n) { return mPages + mPageSize - n; }

private:
  size_t mPageSize = 0;
  uint8_t* mPages = nullptr;
};

} // namespace vuno_test
