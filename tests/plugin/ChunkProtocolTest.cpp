// The AAX chunk methods as a host calls them: counts and IDs, sizes, fetching into a record,
// restoring (the host parameters set, the change counted), refusing what cannot be copied,
// comparing, and a full round trip into a fresh instance.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkComponent.h"
#include "InstanceContext.h"
#include "StateTestSupport.h"
#include "VUNOEngineInspector.h"

using namespace vuno_test;
using vuno_test::FrameworkComponent;
using vuno_test::kHostSampleRate;
using vunohost::AutomationRecord;
using vunohost::InstanceContext;

namespace
{
constexpr AAX_CTypeID kForeignID = AAX_FourCC('A', 'B', 'C', 'D');
// The record's data follows its header directly (one-byte elements need no padding).
constexpr size_t kRecordHeader = sizeof(AAX_SPlugInChunkHeader);
constexpr uint8_t kPattern = 0xA5;

// A host's chunk record with room for dataBytes of data, every byte set to the pattern.
class Record
{
public:
  explicit Record(size_t dataBytes)
      : mBytes(kRecordHeader + std::max<size_t>(dataBytes, 4), kPattern)
  {
  }
  // A record holding a chunk under an ID.
  Record(AAX_CTypeID id, const std::vector<uint8_t>& data) : Record(data.size())
  {
    Get()->fChunkID = id;
    Get()->fSize = int32_t(data.size());
    if (!data.empty()) std::memcpy(Get()->fData, data.data(), data.size());
  }

  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(mBytes.data()); }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  std::vector<uint8_t> Data(size_t n) const
  {
    return std::vector<uint8_t>(mBytes.begin() + kRecordHeader, mBytes.begin() + kRecordHeader + n);
  }

private:
  // The header's fields are 4-byte values; the vector's storage is aligned for them.
  std::vector<uint8_t> mBytes;
};

// An instance initialised with a host context: host parameters "1" to "5" exist, and the
// automation calls are recorded. No instance is attached to the context, so the host does not
// answer set requests: what a restore itself does stays apart from the host's updates.
class ChunkProtocolTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(mPlugin->Initialize(&mHost), AAX_SUCCESS);
    mHost.ClearRecords();
  }
  void TearDown() override { mPlugin->Uninitialize(); }

  int32_t Changes() const
  {
    int32_t count = -1;
    EXPECT_EQ(mPlugin->GetNumberOfChanges(&count), AAX_SUCCESS);
    return count;
  }

  std::vector<uint8_t> FetchChunk()
  {
    uint32_t size = 0;
    EXPECT_EQ(mPlugin->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
    Record record(size);
    EXPECT_EQ(mPlugin->GetChunk(kChunkID, record.Get()), AAX_SUCCESS);
    EXPECT_EQ(record.Get()->fSize, int32_t(size));
    return record.Data(size);
  }

  AAX_Result Restore(const std::vector<uint8_t>& data)
  {
    Record record(kChunkID, data);
    return mPlugin->SetChunk(kChunkID, record.Get());
  }

  // Touch, set and release of the five host parameters, in index order, with the values the
  // parameters hold now.
  std::vector<AutomationRecord> RestoreGestures() const
  {
    std::vector<AutomationRecord> calls;
    for (int i = 0; i < kParamCount; ++i)
    {
      const std::string id = std::to_string(i + 1);
      calls.push_back({AutomationRecord::kTouch, id});
      calls.push_back({AutomationRecord::kSetRequest, id, mPlugin->GetParam(i)->GetNormalized()});
      calls.push_back({AutomationRecord::kRelease, id});
    }
    return calls;
  }

  InstanceContext mHost{kHostSampleRate, FrameworkComponent()};
  std::unique_ptr<VUNO> mPlugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
};

// Everything a restore can change, for showing that a refused one changed nothing.
struct Snapshot
{
  explicit Snapshot(const VUNO& plugin)
      : mValues(Values(plugin)), mKeptWidth(plugin.mKeptWidth), mKeptHeight(plugin.mKeptHeight),
        mKeptScale(plugin.mKeptScale), mEngaged(vuno_test::Inspect(plugin).mEngaged.load()),
        mOutputGain(vuno_test::Inspect(plugin).mOutputGain.load())
  {
    plugin.GetNumberOfChanges(&mChanges);
  }
  bool operator==(const Snapshot& o) const
  {
    return mValues == o.mValues && mKeptWidth == o.mKeptWidth && mKeptHeight == o.mKeptHeight &&
           mKeptScale == o.mKeptScale && mEngaged == o.mEngaged && mOutputGain == o.mOutputGain &&
           mChanges == o.mChanges;
  }

  ParamValues mValues;
  int32_t mKeptWidth, mKeptHeight;
  float mKeptScale;
  int32_t mEngaged;
  double mOutputGain;
  int32_t mChanges = -1;
};
} // namespace

TEST_F(ChunkProtocolTest, OneChunkUnderThePluginsID)
{
  int32_t count = 0;
  EXPECT_EQ(mPlugin->GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);

  AAX_CTypeID id = 0;
  EXPECT_EQ(mPlugin->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kChunkID);
  for (int32_t index : {1, -1, 2, INT_MAX, INT_MIN})
  {
    id = 77;
    EXPECT_EQ(mPlugin->GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX) << index;
    EXPECT_EQ(AAX_ERROR_INVALID_CHUNK_INDEX, -20006);
    EXPECT_EQ(id, 0u) << index;
  }

  uint32_t size = 77;
  EXPECT_EQ(mPlugin->GetChunkSize(kForeignID, &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(AAX_ERROR_INVALID_CHUNK_ID, -20007);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(mPlugin->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
  EXPECT_EQ(size, uint32_t(kChunkBytes));
}

TEST_F(ChunkProtocolTest, NullPointersFromTheHostAreRefused)
{
  const Snapshot before(*mPlugin);
  Record record(kChunkBytes);
  AAX_CBoolean equal = 0;
  EXPECT_EQ(mPlugin->GetChunkIDFromIndex(0, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mPlugin->GetChunkSize(kChunkID, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mPlugin->GetChunk(kChunkID, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mPlugin->SetChunk(kChunkID, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mPlugin->CompareActiveChunk(nullptr, &equal), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mPlugin->CompareActiveChunk(record.Get(), nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_TRUE(Snapshot(*mPlugin) == before);
  EXPECT_TRUE(mHost.AutomationRecords().empty());
}

TEST_F(ChunkProtocolTest, GetChunkFillsOnlySizeAndDataOfTheRecord)
{
  SetValues(*mPlugin, {-3.5, 7.25, 1.0, 0.0, 1.0});
  mPlugin->mKeptWidth = 194;
  mPlugin->mKeptHeight = 527;
  mPlugin->mKeptScale = 1.0f;

  // A foreign ID leaves the whole record as it was.
  Record foreign(kChunkBytes + 16);
  const std::vector<uint8_t> untouched = foreign.Bytes();
  EXPECT_EQ(mPlugin->GetChunk(kForeignID, foreign.Get()), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(foreign.Bytes(), untouched);

  // The own ID writes fSize and the 52 bytes, and nothing before, between or after them.
  Record record(kChunkBytes + 16);
  EXPECT_EQ(mPlugin->GetChunk(kChunkID, record.Get()), AAX_SUCCESS);
  EXPECT_EQ(record.Get()->fSize, kChunkBytes);
  std::vector<uint8_t> expected = untouched;
  const int32_t size = kChunkBytes;
  std::memcpy(expected.data(), &size, 4); // fSize is the header's first field
  const std::vector<uint8_t> chunk = MakeChunk(194, 527, 1.0f, {-3.5, 7.25, 1.0, 0.0, 1.0});
  std::memcpy(expected.data() + kRecordHeader, chunk.data(), chunk.size());
  EXPECT_EQ(record.Bytes(), expected);
}

TEST_F(ChunkProtocolTest, RestoringAForeignChunkChangesNothing)
{
  SetValues(*mPlugin, {1.0, 2.0, 3.0, 0.0, 1.0});
  const Snapshot before(*mPlugin);
  Record record(kForeignID, MakeChunk(194, 527, 1.0f, kDefaultValues));
  EXPECT_EQ(mPlugin->SetChunk(kForeignID, record.Get()), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_TRUE(Snapshot(*mPlugin) == before);
  EXPECT_TRUE(mHost.AutomationRecords().empty());
}

// Restoring the chunk just fetched keeps every value, still announces all five (the engine
// settings come back from the parameters), asks the host to set "1" to "5" in order, and
// counts once.
TEST_F(ChunkProtocolTest, RestoringTheFetchedChunkKeepsEverythingAndTellsTheHost)
{
  SetValues(*mPlugin, {-12.5, 4.2, -0.7, 1.0, 1.0});
  const ParamValues values = Values(*mPlugin);
  const std::vector<uint8_t> chunk = FetchChunk();
  const int32_t changes = Changes();
  ScrambleEngineSettings(*mPlugin);

  EXPECT_EQ(Restore(chunk), AAX_SUCCESS);
  EXPECT_EQ(Values(*mPlugin), values);
  ExpectEngineFollowsParameters(*mPlugin);
  EXPECT_EQ(mHost.Gestures(), RestoreGestures()) << vunohost::ToString(mHost.Gestures());
  EXPECT_EQ(Changes(), changes + 1);
  EXPECT_EQ(FetchChunk(), chunk);
}

TEST_F(ChunkProtocolTest, RestoringAnEmptyChunkKeepsTheValuesAndZeroesTheKeptGeometry)
{
  SetValues(*mPlugin, {5.0, -5.0, 2.5, 0.0, 1.0});
  mPlugin->mKeptWidth = 200;
  mPlugin->mKeptHeight = 500;
  mPlugin->mKeptScale = 1.5f;
  const ParamValues values = Values(*mPlugin);
  const int32_t changes = Changes();

  EXPECT_EQ(Restore({}), AAX_SUCCESS);
  EXPECT_EQ(Values(*mPlugin), values);
  EXPECT_EQ(mPlugin->mKeptWidth, 0);
  EXPECT_EQ(mPlugin->mKeptHeight, 0);
  EXPECT_EQ(mPlugin->mKeptScale, 0.0f);
  EXPECT_EQ(mHost.Gestures(), RestoreGestures()) << vunohost::ToString(mHost.Gestures());
  EXPECT_EQ(Changes(), changes + 1);
}

// A size that no buffer can take, or a negative one, is refused before anything is read: the
// record here holds only a few bytes whatever fSize claims.
TEST_F(ChunkProtocolTest, RestoringANegativeOrHugeSizeIsRefusedAndChangesNothing)
{
  SetValues(*mPlugin, {5.0, -5.0, 2.5, 0.0, 1.0});
  mPlugin->mKeptWidth = 200;
  mPlugin->mKeptHeight = 500;
  mPlugin->mKeptScale = 1.5f;
  for (int32_t size : {-1, -52, INT_MIN, INT_MAX, INT_MAX - 63})
  {
    SCOPED_TRACE(size);
    ScrambleEngineSettings(*mPlugin);
    const Snapshot before(*mPlugin);
    Record record(8);
    record.Get()->fChunkID = kChunkID;
    record.Get()->fSize = size;
    EXPECT_EQ(mPlugin->SetChunk(kChunkID, record.Get()), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(AAX_ERROR_INVALID_ARGUMENT, -20008);
    EXPECT_TRUE(Snapshot(*mPlugin) == before);
    EXPECT_EQ(vuno_test::Inspect(*mPlugin).mAttackMap.mOutput.load(), 12345.0); // nothing announced
  }
  EXPECT_TRUE(mHost.AutomationRecords().empty());
}

// Before the host has initialised the effect there are no host parameters: the restore still
// sets the parameters and the engine, and counts.
TEST(ChunkProtocolUninitialisedTest, RestoreBeforeInitialisationSetsParametersAndEngine)
{
  VUNO plugin{iplug::HostInstanceInfo{}};
  const std::vector<uint8_t> chunk = MakeChunk(194, 527, 1.0f, {9.0, -9.0, 4.5, 0.0, 1.0});
  Record record(kChunkID, chunk);
  EXPECT_EQ(plugin.SetChunk(kChunkID, record.Get()), AAX_SUCCESS);
  EXPECT_EQ(Values(plugin), (ParamValues{9.0, -9.0, 4.5, 0.0, 1.0}));
  ExpectEngineFollowsParameters(plugin);
  EXPECT_EQ(plugin.mKeptWidth, 194);
  int32_t changes = -1;
  plugin.GetNumberOfChanges(&changes);
  EXPECT_EQ(changes, 1);
}

TEST_F(ChunkProtocolTest, CompareActiveChunkLooksOnlyAtTheParameterValuesOfItsOwnChunks)
{
  SetValues(*mPlugin, {2.0, -1.0, 0.5, 1.0, 0.0});
  const std::vector<uint8_t> chunk = FetchChunk();
  AAX_CBoolean equal = 7;

  Record foreign(kForeignID, std::vector<uint8_t>(kChunkBytes, 0xEE));
  EXPECT_EQ(mPlugin->CompareActiveChunk(foreign.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 1);

  Record same(kChunkID, chunk);
  EXPECT_EQ(mPlugin->CompareActiveChunk(same.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 1);

  // Another editor geometry alone still compares equal.
  Record otherGeometry(kChunkID, MakeChunk(300, 800, 2.0f, Values(*mPlugin)));
  EXPECT_EQ(mPlugin->CompareActiveChunk(otherGeometry.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 1);

  mPlugin->GetParam(kAttack)->Set(2.1);
  EXPECT_EQ(mPlugin->CompareActiveChunk(same.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 0);
  EXPECT_EQ(mPlugin->CompareActiveChunk(otherGeometry.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 0);
}

// A record of the plug-in's ID whose data ends before the fifth value is not read and is not
// equal, even where its bytes match the live state. The data ends at an inaccessible page, so
// a read past it would crash.
TEST_F(ChunkProtocolTest, CompareActiveChunkNeverReadsPastAShortRecord)
{
  const std::vector<uint8_t> chunk = FetchChunk();
  GuardPage guard;
  ASSERT_TRUE(guard.Ready());
  for (int32_t size : {52, 48, 44, 12, 0, -1, INT_MIN}) // the header stays 4-byte aligned
  {
    SCOPED_TRACE(size);
    const size_t dataBytes = size_t(std::max(size, 0));
    uint8_t* storage = guard.EndingAtGuard(kRecordHeader + dataBytes);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage);
    record->fSize = size;
    record->fChunkID = kChunkID;
    std::memcpy(storage + kRecordHeader, chunk.data(), dataBytes);
    AAX_CBoolean equal = 7;
    EXPECT_EQ(mPlugin->CompareActiveChunk(record, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, size == kChunkBytes ? 1 : 0);
  }
}

namespace
{
// A deterministic stereo test signal with transients: decaying bursts, different per side.
std::vector<double> TestSignal(int frames, int side)
{
  std::vector<double> signal(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    const int sinceOnset = i % 1500;
    const double envelope = std::exp(-double(sinceOnset) / (200.0 + 100.0 * side));
    signal[size_t(i)] = 0.8 * envelope * std::sin(0.05 * (1 + side) * i);
  }
  return signal;
}

// The instance's output for the test signal, in blocks of 512.
std::vector<double> Render(VUNO& plugin, int frames)
{
  const std::vector<double> left = TestSignal(frames, 0);
  const std::vector<double> right = TestSignal(frames, 1);
  std::vector<double> outLeft(static_cast<size_t>(frames));
  std::vector<double> outRight(static_cast<size_t>(frames));
  for (int start = 0; start < frames; start += 512)
  {
    const int n = std::min(512, frames - start);
    iplug::sample* inputs[2] = {const_cast<double*>(left.data()) + start,
                                const_cast<double*>(right.data()) + start};
    iplug::sample* outputs[2] = {outLeft.data() + start, outRight.data() + start};
    plugin.ProcessAudioBlock(inputs, outputs, n);
  }
  outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
  return outLeft;
}

void ExpectSameEngineSettings(const VUNO& a, const VUNO& b)
{
  EXPECT_EQ(vuno_test::Inspect(a).mOutputGain.load(), vuno_test::Inspect(b).mOutputGain.load());
  EXPECT_EQ(vuno_test::Inspect(a).mEngaged.load(), vuno_test::Inspect(b).mEngaged.load());
  EXPECT_EQ(vuno_test::Inspect(a).mOversample.Load().mOversampleFactor,
            vuno_test::Inspect(b).mOversample.Load().mOversampleFactor);
  EXPECT_EQ(vuno_test::Inspect(a).mOversample.Load().mOversampleLatency,
            vuno_test::Inspect(b).mOversample.Load().mOversampleLatency);
  for (const auto& maps :
       {std::make_pair(&vuno_test::Inspect(a).mAttackMap, &vuno_test::Inspect(b).mAttackMap),
        std::make_pair(&vuno_test::Inspect(a).mSustainMap, &vuno_test::Inspect(b).mSustainMap)})
  {
    EXPECT_EQ(maps.first->mInput.load(), maps.second->mInput.load());
    EXPECT_EQ(maps.first->mInMin.load(), maps.second->mInMin.load());
    EXPECT_EQ(maps.first->mInMax.load(), maps.second->mInMax.load());
    EXPECT_EQ(maps.first->mOutMin.load(), maps.second->mOutMin.load());
    EXPECT_EQ(maps.first->mOutMax.load(), maps.second->mOutMax.load());
    EXPECT_EQ(maps.first->mOutput.load(), maps.second->mOutput.load());
  }
}

// An initialised instance whose host answers set requests, as a real host does.
struct HostedInstance
{
  HostedInstance()
  {
    mHost.Attach(mPlugin.get());
    EXPECT_EQ(mPlugin->Initialize(&mHost), AAX_SUCCESS);
  }
  ~HostedInstance() { mPlugin->Uninitialize(); }

  // Host automation of every parameter with a normalised value.
  void Automate(const std::array<double, kParamCount>& normalized)
  {
    for (int i = 0; i < kParamCount; ++i)
      EXPECT_EQ(mPlugin->UpdateParameterNormalizedValue(mPlugin->GetAAXParamID(i),
                                                        normalized[size_t(i)],
                                                        AAX_eUpdateSource_Unspecified),
                AAX_SUCCESS);
  }

  InstanceContext mHost{kHostSampleRate, FrameworkComponent()};
  std::unique_ptr<VUNO> mPlugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
};
} // namespace

// Random settings saved, restored into a fresh instance, and compared with an instance that
// host automation set the same way: parameters, engine settings, comparison and output agree.
TEST(ChunkRoundTripTest, RestoredInstanceMatchesOneSetByAutomation)
{
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 8; ++trial)
  {
    SCOPED_TRACE(trial);
    std::array<double, kParamCount> normalized;
    for (double& n : normalized)
      n = unit(random);

    HostedInstance saved;
    saved.Automate(normalized);
    uint32_t size = 0;
    ASSERT_EQ(saved.mPlugin->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
    Record record(size);
    ASSERT_EQ(saved.mPlugin->GetChunk(kChunkID, record.Get()), AAX_SUCCESS);
    record.Get()->fChunkID = kChunkID;

    HostedInstance restored;
    ASSERT_EQ(restored.mPlugin->SetChunk(kChunkID, record.Get()), AAX_SUCCESS);

    HostedInstance automated;
    automated.Automate(normalized);

    EXPECT_EQ(Values(*restored.mPlugin), Values(*saved.mPlugin));
    EXPECT_EQ(Values(*restored.mPlugin), Values(*automated.mPlugin));
    ExpectSameEngineSettings(*restored.mPlugin, *automated.mPlugin);
    AAX_CBoolean equal = 0;
    EXPECT_EQ(restored.mPlugin->CompareActiveChunk(record.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, 1);

    const std::vector<double> restoredOutput = Render(*restored.mPlugin, 6000);
    const std::vector<double> automatedOutput = Render(*automated.mPlugin, 6000);
    ASSERT_EQ(restoredOutput.size(), automatedOutput.size());
    EXPECT_EQ(std::memcmp(restoredOutput.data(), automatedOutput.data(),
                          restoredOutput.size() * sizeof(double)),
              0);
  }
}
