// The stored state chunk: the bytes the writer produces, how the reader takes chunks of every
// length, the clamp of stored values, and the comparison of stored values with live ones.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "VUNOEngineInspector.h"

using namespace vuno_test;

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

int Read(VUNO& plugin, const std::vector<uint8_t>& bytes, size_t n)
{
  iplug::StateBuffer buffer;
  FillBuffer(buffer, bytes, n);
  return plugin.UnserializePluginState(buffer, 0);
}

int ReadChunk(VUNO& plugin, const ParamValues& values)
{
  const std::vector<uint8_t> bytes = MakeChunk(0, 0, 0.0f, values);
  return Read(plugin, bytes, bytes.size());
}
} // namespace

TEST(StateChunkTest, FreshInstanceWritesTwelveZeroBytesAndTheDefaults)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  iplug::StateBuffer buffer;
  EXPECT_TRUE(plugin.SerializePluginState(buffer));

  std::vector<uint8_t> expected(kChunkBytes, 0);
  expected[42] = 0xF0; // kBypass = 1.0: 00 00 00 00 00 00 F0 3F
  expected[43] = 0x3F;
  EXPECT_EQ(BufferBytes(buffer), expected);
}

TEST(StateChunkTest, WriterTakesTheKeptGeometryAndTheLiveValues)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  plugin.mKeptWidth = 194;
  plugin.mKeptHeight = 527;
  plugin.mKeptScale = 1.0f;
  SetValues(plugin, {-3.5, 14.9, 0.1, 0.0, 1.0});

  iplug::StateBuffer buffer;
  plugin.SerializePluginState(buffer);
  const std::vector<uint8_t> bytes = BufferBytes(buffer);
  ASSERT_EQ(bytes.size(), size_t(kChunkBytes));
  const std::vector<uint8_t> geometry(bytes.begin(), bytes.begin() + 12);
  EXPECT_EQ(geometry, (std::vector<uint8_t>{0xC2, 0x00, 0x00, 0x00, 0x0F, 0x02, 0x00, 0x00, 0x00,
                                            0x00, 0x80, 0x3F}));
  EXPECT_EQ(bytes, MakeChunk(194, 527, 1.0f, {-3.5, 14.9, 0.1, 0.0, 1.0}));
}

// Every length class of the reading table, from a state unlike both the chunk and the zeros
// a missing value reads as. Two starting states: the switches can only tell "kept" from
// "read" or from "zeroed" one at a time.
TEST(StateChunkTest, ReadsAShortChunkAsFarAsItGoesAndAnnouncesEveryParameter)
{
  enum Outcome
  {
    kKept,   // the parameter keeps its value
    kZeroed, // the value that did not fit reads as 0.0, clamped
    kRead    // the chunk's value
  };
  struct Case
  {
    size_t length;
    int position;
    int geometryValues; // width, height, scale read: the others are 0
    Outcome outcome[kParamCount];
  };
  const Case cases[] = {
      {0, -1, 0, {kKept, kKept, kKept, kKept, kKept}},
      {4, -1, 1, {kKept, kKept, kKept, kKept, kKept}},
      {8, -1, 2, {kKept, kKept, kKept, kKept, kKept}},
      {12, -1, 3, {kZeroed, kKept, kKept, kKept, kKept}},
      {20, -1, 3, {kRead, kZeroed, kKept, kKept, kKept}},
      {28, -1, 3, {kRead, kRead, kZeroed, kKept, kKept}},
      {36, -1, 3, {kRead, kRead, kRead, kZeroed, kKept}},
      {44, -1, 3, {kRead, kRead, kRead, kRead, kZeroed}},
      {52, 52, 3, {kRead, kRead, kRead, kRead, kRead}},
      {60, 52, 3, {kRead, kRead, kRead, kRead, kRead}},
  };
  const ParamValues stored{-7.5, 6.25, -2.5, 1.0, 1.0};
  const ParamValues starts[] = {{4.0, -4.0, 2.0, 1.0, 1.0}, {4.0, -4.0, 2.0, 0.0, 0.0}};

  std::vector<uint8_t> bytes = MakeChunk(300, 400, 1.25f, stored);
  bytes.resize(60, 0x7F); // bytes after the layout are ignored

  for (const ParamValues& start : starts)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message() << c.length << " bytes, switches at " << start[kBypass]);
      VUNO plugin{iplug::HostInstanceInfo{}};
      plugin.mKeptWidth = 1;
      plugin.mKeptHeight = 2;
      plugin.mKeptScale = 3.0f;
      SetValues(plugin, start);
      ScrambleEngineSettings(plugin);

      EXPECT_EQ(Read(plugin, bytes, c.length), c.position);

      EXPECT_EQ(plugin.mKeptWidth, c.geometryValues >= 1 ? 300 : 0);
      EXPECT_EQ(plugin.mKeptHeight, c.geometryValues >= 2 ? 400 : 0);
      EXPECT_EQ(plugin.mKeptScale, c.geometryValues >= 3 ? 1.25f : 0.0f);
      for (int i = 0; i < kParamCount; ++i)
      {
        const double expected = c.outcome[i] == kRead     ? stored[i]
                                : c.outcome[i] == kZeroed ? 0.0
                                                          : start[i];
        EXPECT_EQ(plugin.GetParam(i)->Value(), expected) << "parameter " << i;
      }
      ExpectEngineFollowsParameters(plugin);
    }
}

TEST(StateChunkTest, ShortChunkOf36BytesDisengagesTheProcessing)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  const std::vector<uint8_t> bytes = MakeChunk(194, 527, 1.0f, {1.0, 2.0, 3.0, 1.0, 0.0});
  Read(plugin, bytes, 36);
  EXPECT_EQ(plugin.GetParam(kBypass)->Value(), 0.0);
  EXPECT_EQ(vuno_test::Inspect(plugin).mEngaged.load(), 0);
}

// Records every announcement the framework's reader makes: the index the plug-in's hook
// receives, the source the editor-side hook receives, and the values stored at that moment.
class AnnouncementProbe final : public iplug::IPluginBase
{
public:
  AnnouncementProbe() : iplug::IPluginBase(kParamCount, 0)
  {
    for (const ParameterDefinition& d : kParameterDefinitions)
      GetParam(d.mIndex)->ConfigureDouble(d.mName, d.mDefault, d.mMin, d.mMax, d.mStep);
  }

  void OnParamValueChanged(int paramIdx) override
  {
    mHookIndices.push_back(paramIdx);
    ParamValues now;
    for (int i = 0; i < kParamCount; ++i)
      now[i] = GetParam(i)->Value();
    mValuesSeen.push_back(now);
  }
  void OnEditorParamChange(int paramIdx, iplug::EParamSource source) override
  {
    mEditorCalls.emplace_back(paramIdx, source);
  }

  std::vector<int> mHookIndices;
  std::vector<ParamValues> mValuesSeen;
  std::vector<std::pair<int, iplug::EParamSource>> mEditorCalls;
};

TEST(StateChunkTest, ReaderAnnouncesAllFiveAsPresetInIndexOrderAfterStoringEveryValue)
{
  const std::vector<uint8_t> full = MakeChunk(0, 0, 0.0f, {-1.0, -2.0, -3.0, 0.0, 1.0});
  // The parameter values begin at byte 12; read from there, whatever is left of them, or from
  // the position -1 that a failed geometry read hands on.
  for (int length : {12, 19, 20, 35, 44, 52, 60})
    for (int start : {12, -1})
    {
      SCOPED_TRACE(testing::Message() << length << " bytes from " << start);
      AnnouncementProbe probe;
      std::vector<uint8_t> bytes = full;
      bytes.resize(size_t(length), 0);
      iplug::StateBuffer buffer;
      FillBuffer(buffer, bytes, bytes.size());
      probe.UnserializeParams(buffer, start);

      const std::vector<int> indices{0, 1, 2, 3, 4};
      EXPECT_EQ(probe.mHookIndices, indices);
      ASSERT_EQ(probe.mEditorCalls.size(), size_t(kParamCount));
      for (int i = 0; i < kParamCount; ++i)
      {
        EXPECT_EQ(probe.mEditorCalls[size_t(i)].first, i);
        EXPECT_EQ(probe.mEditorCalls[size_t(i)].second, iplug::kParamSourcePreset);
      }
      ParamValues final;
      for (int i = 0; i < kParamCount; ++i)
        final[i] = probe.GetParam(i)->Value();
      for (const ParamValues& seen : probe.mValuesSeen)
        EXPECT_EQ(seen, final);
    }
}

TEST(StateChunkTest, StoredValuesAreClampedToTheirParameter)
{
  struct Case
  {
    int param;
    double stored;
    double expected;
  };
  const Case cases[] = {
      {kAttack, 20.0, 15.0},      {kAttack, -20.0, -15.0},     {kSustain, kInf, 15.0},
      {kSustain, -kInf, -15.0},   {kOutput, 3.14159, 3.14159}, {kOutput, -15.0, -15.0},
      {kBypass, 0.6, 1.0},        {kBypass, -3.0, 0.0},        {kBypass, 0.4, 0.0},
      {kBypass, 0.5, 1.0},        {kOversampling, 7.0, 1.0},   {kOversampling, -0.5, 0.0},
      {kOversampling, 0.49, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "parameter " << c.param << " stored " << c.stored);
    VUNO plugin{iplug::HostInstanceInfo{}};
    ParamValues values = kDefaultValues;
    values[size_t(c.param)] = c.stored;
    EXPECT_EQ(ReadChunk(plugin, values), kChunkBytes);
    EXPECT_EQ(plugin.GetParam(c.param)->Value(), c.expected);
    ExpectEngineFollowsParameters(plugin);
  }
}

// The clamp lets a NaN through; such a stored value leaves its parameter, and so the engine,
// at the value it had. The other values are read as usual.
TEST(StateChunkTest, StoredNaNKeepsThePreviousValue)
{
  uint64_t negativeNaNBits = 0xFFF8000000000001ull;
  uint64_t signalingNaNBits = 0x7FF0000000000001ull;
  double negativeNaN, signalingNaN;
  std::memcpy(&negativeNaN, &negativeNaNBits, 8);
  std::memcpy(&signalingNaN, &signalingNaNBits, 8);

  const ParamValues before{4.5, -6.0, 1.5, 0.0, 1.0};
  {
    VUNO plugin{iplug::HostInstanceInfo{}};
    SetValues(plugin, before);
    EXPECT_EQ(ReadChunk(plugin, {kNaN, negativeNaN, signalingNaN, kNaN, negativeNaN}), kChunkBytes);
    EXPECT_EQ(Values(plugin), before);
    ExpectEngineFollowsParameters(plugin);
  }
  {
    VUNO plugin{iplug::HostInstanceInfo{}};
    SetValues(plugin, before);
    ReadChunk(plugin, {kNaN, 2.0, kNaN, 1.0, kNaN});
    EXPECT_EQ(Values(plugin), (ParamValues{4.5, 2.0, 1.5, 1.0, 1.0}));
    ExpectEngineFollowsParameters(plugin);
  }
}

TEST(StateChunkTest, CompareStoredParamsAllowsLessThan1e5InSinglePrecision)
{
  struct Case
  {
    double stored;
    double live;
    bool equal;
  };
  const Case cases[] = {
      {0.0, 0.0, true},
      {0.00001, 0.0, true}, // float difference 9.99999975e-6
      {-0.00001, 0.0, true},
      {2e-5, 0.0, false},
      {1.1e-5, 0.0, false},
      {0.1 + 1e-9, 0.1, true}, // the same float
      // 1.0005e-5 apart in double, but 10 float steps of 9.54e-7 at 15: equal.
      {15.000010005, 15.0, true},
      {15.0000106, 15.0, false}, // 11 float steps: 1.05e-5
      {kNaN, 0.0, false},
      {kInf, 15.0, false},
      {-kInf, -15.0, false},
  };
  for (const Case& c : cases)
    for (int param : {kAttack, kOutput})
    {
      SCOPED_TRACE(testing::Message() << std::hexfloat << c.stored << " against " << c.live);
      VUNO plugin{iplug::HostInstanceInfo{}};
      plugin.GetParam(param)->Set(c.live);
      ParamValues values = Values(plugin);
      values[size_t(param)] = c.stored;
      // Stored at an odd offset: the values need not be aligned.
      std::vector<uint8_t> bytes = MakeChunk(0, 0, 0.0f, values);
      bytes.insert(bytes.begin(), 0xAA);
      EXPECT_EQ(plugin.CompareStoredParams(bytes.data() + 13, 0), c.equal);
      EXPECT_EQ(plugin.CompareStoredParams(bytes.data() + 5, 1), c.equal); // start in values
    }
}

TEST(StateChunkTest, JustWrittenChunkComparesEqualUntilAValueMovesBy01)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  SetValues(plugin, {-3.3, 7.7, 0.0, 1.0, 1.0});
  iplug::StateBuffer buffer;
  plugin.SerializePluginState(buffer);
  EXPECT_TRUE(plugin.CompareStoredParams(buffer.GetData() + 12, 0));

  plugin.GetParam(kAttack)->Set(-3.2);
  EXPECT_FALSE(plugin.CompareStoredParams(buffer.GetData() + 12, 0));
}

// The stored values end exactly at an inaccessible page.
class GuardPageTest : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(mGuard.Ready()); }
  // Places the first `count` values so that they end at the guard page.
  const uint8_t* Place(const ParamValues& values, int count)
  {
    const std::vector<uint8_t> chunk = MakeChunk(0, 0, 0.0f, values);
    uint8_t* start = mGuard.EndingAtGuard(8 * size_t(count));
    std::memcpy(start, chunk.data() + 12, 8 * size_t(count));
    return start;
  }

  GuardPage mGuard;
};

TEST_F(GuardPageTest, CompareStoredParamsReadsExactlyFiveValues)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  EXPECT_TRUE(plugin.CompareStoredParams(Place(kDefaultValues, kParamCount), 0));
}

// A mismatch in the first value does not end the comparison: it still reads the fifth, here
// on the guard page.
TEST_F(GuardPageTest, CompareStoredParamsVisitsEveryValueAfterAMismatch)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  ParamValues values = kDefaultValues;
  values[kAttack] = 9.0;
  const uint8_t* stored = Place(values, kParamCount - 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(plugin.CompareStoredParams(stored, 0), "");
}
