// The engine against its plain, sample-by-sample transcription, bit for bit (NaN payloads
// included), over long seeded streams of ordinary and hostile input: NaNs with assorted payloads
// (also in one channel only), infinities, values near the largest double, denormals, signed
// zeros, DC steps and silence; random block sizes from 0 to 8192; every setting changed between
// blocks, out-of-range and NaN values included; resets; the supported sample rates and changes
// of rate along the way; in-place buffers in some blocks. The latency each asks for must agree
// after every block too.
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "PlainEngine.h"
#include "VUNOEngine.h"

namespace
{
using vuno_test::Setting;
using vuno_test::StereoRun;

constexpr int kLongestBlock = 8192;
constexpr double kInf = std::numeric_limits<double>::infinity();

double FromBits(uint64_t bits)
{
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint64_t Bits(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Quiet and signalling NaNs of either sign with small, large and all-ones payloads.
const double kNaNs[] = {
    FromBits(0x7ff8000000000000), FromBits(0xfff8000000000000), FromBits(0x7ff8000000000001),
    FromBits(0x7ff80000deadbeef), FromBits(0xfffc0000000abcde), FromBits(0x7fffffffffffffff),
    FromBits(0xffffffffffffffff), FromBits(0x7ff0000000000001), FromBits(0xfff4000000000123),
};

// Around the largest double, and around half of it, where a pair of samples just stops having
// a finite sum.
const double kNearLargest[] = {
    1.7e308,
    -1.7e308,
    DBL_MAX / 2,
    -DBL_MAX / 2,
    std::nextafter(DBL_MAX / 2, kInf),
    -std::nextafter(DBL_MAX / 2, kInf),
    std::nextafter(DBL_MAX / 2, 0.0),
    DBL_MAX,
    -DBL_MAX,
    8.9e307,
    1e300,
};

template <size_t N> double Pick(std::mt19937_64& random, const double (&values)[N])
{
  return values[random() % N];
}

enum class Material
{
  kNoise,      // uniform, at a random level
  kDrums,      // decaying tone bursts
  kSilence,    // exact zeros
  kSignedZero, // +0 and -0 in both channels
  kDcStep,     // a constant per channel, then a jump
  kDenormals,  // random subnormals of either sign
  kHugeValues, // drums with values near the largest double among them
  kNaN,        // drums with NaNs in one channel or both
  kInfinity,   // drums with infinities in one channel or both
  kSpikes,     // drums with a rare hostile value of any kind
  kCount
};

const char* const kMaterialNames[] = {"noise",     "drums", "silence", "signed zero", "dc step",
                                      "denormals", "huge",  "nan",     "infinity",    "spikes"};

// Picks a material per stretch of frames, with weights per scenario, and makes its samples.
class InputStream
{
public:
  InputStream(std::mt19937_64& random, std::vector<int> weights)
      : mRandom(random), mPick(weights.begin(), weights.end())
  {
  }

  const char* MaterialName() const { return kMaterialNames[int(mMaterial)]; }

  void Fill(double* left, double* right, int frames)
  {
    for (int i = 0; i < frames; ++i)
    {
      if (mLeft == 0) Start();
      --mLeft;
      ++mTime;
      Next(left[i], right[i]);
    }
  }

private:
  void Start()
  {
    mMaterial = static_cast<Material>(mPick(mRandom));
    mLeft = 1 + int(std::exponential_distribution<double>(1.0 / 1500.0)(mRandom));
    mLevel = std::pow(10.0, Uniform(-6.0, 0.5));
    mChannels = int(mRandom() % 3); // 0 left, 1 right, 2 both
    mChance = std::pow(10.0, Uniform(-3.5, -0.3));
    mDc[0] = Uniform(-2.0, 2.0) * mLevel;
    mDc[1] = mRandom() % 4 == 0 ? mDc[0] : Uniform(-2.0, 2.0) * mLevel;
    mPeriod = 20 + int(mRandom() % 6000);
    mTime = 0;
  }

  double Uniform(double low, double high)
  {
    return std::uniform_real_distribution<double>(low, high)(mRandom);
  }

  double Drum(int channel) const
  {
    const int position = (mTime + channel * 7) % mPeriod;
    return (1.0 - 0.3 * channel) * mLevel * std::exp(-position / (0.2 * mPeriod)) *
           std::sin(0.09 * mTime + channel);
  }

  double AnyHostile()
  {
    switch (mRandom() % 5)
    {
    case 0:
      return Pick(mRandom, kNaNs);
    case 1:
      return mRandom() % 2 ? kInf : -kInf;
    case 2:
      return Pick(mRandom, kNearLargest);
    case 3:
      return FromBits(mRandom() % (uint64_t(1) << 52) | (mRandom() % 2 ? 0x8000000000000000 : 0));
    default:
      return mRandom() % 2 ? 0.0 : -0.0;
    }
  }

  // A hostile value in the channels this stretch puts them in, each frame with mChance.
  void Sprinkle(double& left, double& right, double value)
  {
    if (Uniform(0.0, 1.0) >= mChance) return;
    if (mChannels != 1) left = value;
    if (mChannels != 0) right = value;
  }

  void Next(double& left, double& right)
  {
    left = Drum(0);
    right = Drum(1);
    switch (mMaterial)
    {
    case Material::kNoise:
      left = Uniform(-1.0, 1.0) * mLevel;
      right = Uniform(-1.0, 1.0) * mLevel;
      break;
    case Material::kDrums:
      break;
    case Material::kSilence:
      left = right = 0.0;
      break;
    case Material::kSignedZero:
      left = mRandom() % 2 ? 0.0 : -0.0;
      right = mRandom() % 2 ? 0.0 : -0.0;
      break;
    case Material::kDcStep:
      if (mTime % mPeriod == 0) mDc[mRandom() % 2] = Uniform(-2.0, 2.0) * mLevel;
      left = mDc[0];
      right = mDc[1];
      break;
    case Material::kDenormals:
      left = FromBits(mRandom() % (uint64_t(1) << 52) | (mRandom() % 2 ? 0x8000000000000000 : 0));
      right =
          mRandom() % 3 == 0 ? Drum(1) : FromBits(mRandom() % (uint64_t(1) << (mRandom() % 53)));
      break;
    case Material::kHugeValues:
      Sprinkle(left, right, Pick(mRandom, kNearLargest));
      break;
    case Material::kNaN:
      Sprinkle(left, right, Pick(mRandom, kNaNs));
      break;
    case Material::kInfinity:
      Sprinkle(left, right, mRandom() % 2 ? kInf : -kInf);
      break;
    case Material::kSpikes:
      if (Uniform(0.0, 1.0) < 0.0005)
      {
        if (mRandom() % 2)
          left = AnyHostile();
        else
          right = AnyHostile();
      }
      break;
    case Material::kCount:
      break;
    }
  }

  std::mt19937_64& mRandom;
  std::discrete_distribution<int> mPick;
  Material mMaterial = Material::kDrums;
  int mLeft = 0, mTime = 0, mPeriod = 100, mChannels = 2;
  double mLevel = 0.5, mChance = 0.01, mDc[2] = {0.0, 0.0};
};

enum class Rates
{
  kFixed,     // the scenario's first rate throughout
  kMidChange, // the first rate, then the second from the middle of the run
  kHopping    // a rate of the five at random for every block
};

struct DifferentialCase
{
  const char* mName;
  uint64_t mSeed;
  int mFrames;               // at least this many frames in the whole run
  std::vector<int> mWeights; // of the materials, in the order of Material
  double mFirstRate, mSecondRate;
  Rates mRates;
  int mLongestBlock;              // block sizes are drawn from 0 to this
  double mSettingChance;          // of each setting changing before a block
  double mHostileSettingChance;   // of a changed setting taking an out-of-range or NaN value
  double mOversamplingFlipChance; // of "Oversampling" flipping before a block
  double mInPlaceChance;          // of a block running on in-place buffers
};

// A failure names the scenario rather than printing its bytes.
void PrintTo(const DifferentialCase& c, std::ostream* os)
{
  *os << c.mName;
}

const double kSampleRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};

// The settings as the two engines get them, and what happened lately, for the failure report.
class SettingsStream
{
public:
  SettingsStream(std::mt19937_64& random, const DifferentialCase& c) : mRandom(random), mCase(c) {}

  template <typename Apply> void Change(const Apply& apply)
  {
    mLog.clear();
    const Setting settings[] = {Setting::kAttack, Setting::kSustain, Setting::kOutput,
                                Setting::kEngaged};
    for (Setting setting : settings)
      if (Chance(mCase.mSettingChance)) Set(apply, setting, Value(setting));
    if (Chance(mCase.mOversamplingFlipChance))
    {
      mOversampling = !mOversampling;
      Set(apply, Setting::kOversampling, mOversampling ? 1.0 : 0.0);
    }
    else if (Chance(mCase.mSettingChance * mCase.mHostileSettingChance))
      Set(apply, Setting::kOversampling, Pick(mRandom, kHostileSwitch));
  }

  const std::string& Log() const { return mLog; }

private:
  static constexpr double kHostileLevel[] = {
      std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e308, -1e308, 40.0, -40.0, 1e6, -0.0};
  static constexpr double kHostileSwitch[] = {
      std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 0.7, 1.9, 2.0, -1.0, -0.5, 3e9, -0.0};

  bool Chance(double chance)
  {
    return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom) < chance;
  }

  double Value(Setting setting)
  {
    const bool hostile = Chance(mCase.mHostileSettingChance);
    if (setting == Setting::kEngaged)
      return hostile ? Pick(mRandom, kHostileSwitch) : double(mRandom() % 4 != 0);
    if (hostile) return Pick(mRandom, kHostileLevel);
    // The ends and the middle exactly now and then: the gain law's exact shortcuts.
    const double exact[] = {-15.0, 0.0, 15.0};
    if (Chance(0.2)) return Pick(mRandom, exact);
    return std::uniform_real_distribution<double>(-15.0, 15.0)(mRandom);
  }

  template <typename Apply> void Set(const Apply& apply, Setting setting, double value)
  {
    apply(setting, value);
    const char* const names[] = {"attack", "sustain", "output", "engaged", "oversampling"};
    char text[64];
    std::snprintf(text, sizeof(text), " %s=%.17g", names[int(setting)], value);
    mLog += text;
  }

  std::mt19937_64& mRandom;
  const DifferentialCase& mCase;
  bool mOversampling = false;
  std::string mLog;
};

// The channels a block's output went to.
struct BlockOutput
{
  const double* mChannel[2];
};

// The first sample of a block where the two outputs differ, as a failure with everything needed
// to find it again.
testing::AssertionResult SameOutput(const BlockOutput& engine, const BlockOutput& plain, int frames,
                                    const std::string& where)
{
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c)
      if (std::memcmp(&engine.mChannel[c][i], &plain.mChannel[c][i], sizeof(double)) != 0)
      {
        char text[160];
        std::snprintf(text, sizeof(text),
                      " frame %d channel %d: engine 0x%016" PRIx64 " (%.17g), plain 0x%016" PRIx64
                      " (%.17g)",
                      i, c, Bits(engine.mChannel[c][i]), engine.mChannel[c][i],
                      Bits(plain.mChannel[c][i]), plain.mChannel[c][i]);
        return testing::AssertionFailure() << where << text;
      }
  return testing::AssertionSuccess();
}

// One block of the run's first `count` frames through the engine, on separate or in-place
// buffers.
template <typename Engine>
BlockOutput RunBlock(StereoRun& run, Engine& engine, int count, double rate, bool inPlace)
{
  BlockOutput output{};
  run.ProcessWith(0, count,
                  [&](double** inputs, double** outputs, int frames)
                  {
                    double* const* target = inPlace ? inputs : outputs;
                    engine.Process(inputs, target, frames, rate);
                    output = BlockOutput{{target[0], target[1]}};
                  });
  return output;
}

class EngineDifferential : public testing::TestWithParam<DifferentialCase>
{
};

TEST_P(EngineDifferential, MatchesThePlainTranscriptionBitForBit)
{
  const DifferentialCase& c = GetParam();
  std::mt19937_64 random(c.mSeed);
  InputStream input(random, c.mWeights);
  SettingsStream settings(random, c);
  VUNOEngine engine;
  vuno_test::PlainEngine plain;
  StereoRun engineRun(kLongestBlock), plainRun(kLongestBlock);

  int64_t frames = 0;
  for (int block = 0; frames < c.mFrames; ++block)
  {
    settings.Change(
        [&](Setting setting, double value)
        {
          vuno_test::Apply(engine, setting, value);
          vuno_test::Apply(plain, setting, value);
        });
    if (random() % 200 == 0)
    {
      engine.Reset();
      plain.Reset();
    }

    double rate = c.mFirstRate;
    if (c.mRates == Rates::kMidChange && frames >= c.mFrames / 2) rate = c.mSecondRate;
    if (c.mRates == Rates::kHopping) rate = kSampleRates[random() % 5];

    // The first block is 513 frames; then mostly short or medium, sometimes empty or long.
    int count = 513;
    if (block > 0)
    {
      const int kind = int(random() % 10);
      const int longest = kind == 0 ? 0 : kind < 4 ? 64 : kind < 7 ? 1024 : c.mLongestBlock;
      count = int(random() % uint64_t(std::min(longest, c.mLongestBlock) + 1));
    }
    const bool inPlace =
        std::uniform_real_distribution<double>(0.0, 1.0)(random) < c.mInPlaceChance;

    input.Fill(engineRun.mIn[0].Data(), engineRun.mIn[1].Data(), count);
    for (int ch = 0; ch < 2; ++ch)
      std::memcpy(plainRun.mIn[ch].Data(), engineRun.mIn[ch].Data(), sizeof(double) * count);

    const BlockOutput engineOut = RunBlock(engineRun, engine, count, rate, inPlace);
    const BlockOutput plainOut = RunBlock(plainRun, plain, count, rate, inPlace);

    char where[200];
    std::snprintf(where, sizeof(where),
                  "%s (seed %" PRIu64 ") block %d (%d frames from frame %" PRId64
                  " at %g Hz%s, last material %s), settings changed before it:",
                  c.mName, c.mSeed, block, count, frames, rate, inPlace ? ", in place" : "",
                  input.MaterialName());
    ASSERT_TRUE(SameOutput(engineOut, plainOut, count, where + settings.Log()));
    ASSERT_EQ(engine.GetLatency(), plain.GetLatency()) << where << settings.Log();
    frames += count;
  }
}

// Weights of the materials: noise, drums, silence, signed zero, dc step, denormals, huge, nan,
// infinity, spikes.
const std::vector<int> kOrdinary = {3, 6, 1, 0, 1, 0, 0, 0, 0, 0};
const std::vector<int> kEverything = {2, 3, 1, 1, 1, 1, 1, 1, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Streams, EngineDifferential,
    testing::Values(
        DifferentialCase{"OrdinaryMaterial48k", 0x5eed0001, 60000, kOrdinary, 48000.0, 48000.0,
                         Rates::kFixed, kLongestBlock, 0.3, 0.0, 0.1, 0.2},
        DifferentialCase{"EverythingHostile44k1", 0x5eed0002, 60000, kEverything, 44100.0, 44100.0,
                         Rates::kFixed, kLongestBlock, 0.3, 0.1, 0.2, 0.3},
        DifferentialCase{"NaNPayloads22k05",
                         0x5eed0003,
                         40000,
                         {1, 2, 0, 0, 0, 0, 0, 4, 0, 1},
                         22050.0,
                         22050.0,
                         Rates::kFixed,
                         kLongestBlock,
                         0.3,
                         0.0,
                         0.3,
                         0.3},
        DifferentialCase{"InfinitiesAndHuge96k",
                         0x5eed0004,
                         40000,
                         {1, 2, 0, 0, 1, 0, 4, 0, 3, 1},
                         96000.0,
                         96000.0,
                         Rates::kFixed,
                         kLongestBlock,
                         0.3,
                         0.0,
                         0.3,
                         0.3},
        DifferentialCase{"DenormalsZerosAndSilence192k",
                         0x5eed0005,
                         40000,
                         {1, 1, 3, 3, 2, 4, 0, 0, 0, 0},
                         192000.0,
                         192000.0,
                         Rates::kFixed,
                         kLongestBlock,
                         0.3,
                         0.0,
                         0.3,
                         0.3},
        DifferentialCase{"HostileSettings48k", 0x5eed0006, 40000, kOrdinary, 48000.0, 48000.0,
                         Rates::kFixed, kLongestBlock, 0.6, 0.5, 0.2, 0.2},
        DifferentialCase{"OversamplingFlippingShortBlocks", 0x5eed0007, 30000, kEverything, 48000.0,
                         48000.0, Rates::kFixed, 300, 0.5, 0.1, 0.6, 0.3},
        DifferentialCase{"RateChange44k1To96k", 0x5eed0008, 50000, kEverything, 44100.0, 96000.0,
                         Rates::kMidChange, kLongestBlock, 0.3, 0.1, 0.2, 0.3},
        DifferentialCase{"RateChange192kTo22k05", 0x5eed0009, 40000, kOrdinary, 192000.0, 22050.0,
                         Rates::kMidChange, kLongestBlock, 0.3, 0.0, 0.2, 0.3},
        DifferentialCase{"RateHopping", 0x5eed000a, 40000, kEverything, 48000.0, 48000.0,
                         Rates::kHopping, kLongestBlock, 0.3, 0.1, 0.2, 0.3}),
    [](const testing::TestParamInfo<DifferentialCase>& test) { return test.param.mName; });

} // namespace
