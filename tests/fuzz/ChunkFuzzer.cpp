// libFuzzer target for the state chunk as a host hands it over: arbitrary bytes and sizes to
// SetChunk and CompareActiveChunk of a fresh instance, under AddressSanitizer and
// UndefinedBehaviorSanitizer. A broken invariant traps.
//
// Input: byte 0 flags (bit 0: a foreign chunk ID; bit 1: initialise the instance with a host
// context first), bytes 1-4 a little-endian int32 size, the rest the chunk's data.
//   size < 0                  fSize is that size: the restore must be refused.
//   0 <= size <= kMaxRecord   fSize is that size; the record holds exactly fSize data bytes,
//                             the input's data and then zeros.
//   size > kMaxRecord         fSize is within 64 of INT_MAX, a size no buffer can grow to:
//                             refused. Its record holds the data present (at least the 52
//                             bytes a comparison reads).
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FrameworkComponent.h"
#include "InstanceContext.h"
#include "VUNO.h"
#include "VUNOEngineInspector.h"

namespace
{
constexpr int32_t kMaxRecord = 1 << 16;
// The record's data follows its header directly (one-byte elements need no padding).
constexpr size_t kRecordHeader = sizeof(AAX_SPlugInChunkHeader);
constexpr int kWholeChunk = 52;
constexpr AAX_CTypeID kChunkID = AAX_FourCC('V', 'N', 'O', '1');
constexpr AAX_CTypeID kForeignID = AAX_FourCC('A', 'B', 'C', 'D');

void Require(bool condition)
{
  if (!condition) __builtin_trap();
}

// A host's chunk record with room for exactly dataBytes bytes of data.
struct Record
{
  explicit Record(size_t dataBytes)
      : mStorage(static_cast<uint8_t*>(std::calloc(1, kRecordHeader + dataBytes)))
  {
    Require(mStorage != nullptr);
  }
  ~Record() { std::free(mStorage); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(mStorage); }
  uint8_t* Data() { return mStorage + kRecordHeader; }

  uint8_t* mStorage;
};

// What a restore may change, to show that a refused one changed nothing.
struct Observable
{
  double mValues[kParamCount];
  int32_t mChanges;
  int32_t mKeptWidth, mKeptHeight;
  uint32_t mKeptScaleBits;

  explicit Observable(const VUNO& plugin)
  {
    for (int i = 0; i < kParamCount; ++i)
      mValues[i] = plugin.GetParam(i)->Value();
    plugin.GetNumberOfChanges(&mChanges);
    mKeptWidth = plugin.mKeptWidth;
    mKeptHeight = plugin.mKeptHeight;
    std::memcpy(&mKeptScaleBits, &plugin.mKeptScale, 4);
  }
  bool operator==(const Observable& other) const
  {
    return std::memcmp(mValues, other.mValues, sizeof(mValues)) == 0 &&
           mChanges == other.mChanges && mKeptWidth == other.mKeptWidth &&
           mKeptHeight == other.mKeptHeight && mKeptScaleBits == other.mKeptScaleBits;
  }
};

// Every value within its range and the engine in step with the switches.
void RequireSaneParameters(const VUNO& plugin)
{
  for (int i = 0; i < kParamCount; ++i)
  {
    const iplug::IParam* param = plugin.GetParam(i);
    const double value = param->Value();
    Require(std::isfinite(value) && value >= param->GetMin() && value <= param->GetMax());
  }
  Require(vuno_test::Inspect(plugin).mEngaged.load() == int32_t(plugin.GetParam(kBypass)->Value()));
  const bool oversampling = plugin.GetParam(kOversampling)->Value() == 1.0;
  Require(vuno_test::Inspect(plugin).mOversample.Load().mOversampleFactor ==
          (oversampling ? 2 : 0));
  Require(std::isfinite(vuno_test::Inspect(plugin).mOutputGain.load()));
}

// The chunk of the current state, as a host would fetch it: size first, then the record.
std::vector<uint8_t> FetchChunk(const VUNO& plugin)
{
  uint32_t size = 0;
  Require(plugin.GetChunkSize(kChunkID, &size) == AAX_SUCCESS && size == kWholeChunk);
  Record record(size);
  Require(plugin.GetChunk(kChunkID, record.Get()) == AAX_SUCCESS);
  Require(record.Get()->fSize == int32_t(size));
  return std::vector<uint8_t>(record.Data(), record.Data() + size);
}

std::unique_ptr<VUNO> MakeInstance(bool initialise, vunohost::InstanceContext& host)
{
  auto plugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
  if (initialise)
  {
    host.Attach(plugin.get());
    Require(plugin->Initialize(&host) == AAX_SUCCESS);
  }
  return plugin;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
  if (inputSize < 5) return 0;
  const bool foreign = input[0] & 1;
  const bool initialise = input[0] & 2;
  uint32_t rawSize = 0;
  for (int b = 0; b < 4; ++b)
    rawSize |= uint32_t(input[1 + b]) << (8 * b);
  const int32_t requested = int32_t(rawSize);
  const uint8_t* data = input + 5;
  const size_t dataBytes = inputSize - 5;

  const bool refused = requested < 0 || requested > kMaxRecord;
  const int32_t fSize = requested > kMaxRecord ? INT_MAX - requested % 64 : requested;
  const size_t recordBytes = requested < 0 || requested > kMaxRecord
                                 ? std::max(dataBytes, size_t(kWholeChunk))
                                 : size_t(fSize);

  Record record(recordBytes);
  std::memcpy(record.Data(), data, std::min(dataBytes, recordBytes));
  record.Get()->fSize = fSize;
  record.Get()->fChunkID = foreign ? kForeignID : kChunkID;

  vunohost::InstanceContext host(vuno_test::kHostSampleRate, vuno_test::FrameworkComponent());
  std::unique_ptr<VUNO> plugin = MakeInstance(initialise, host);

  // The comparison before the restore: a foreign record is equal, a short one is not.
  AAX_CBoolean equal = 2;
  Require(plugin->CompareActiveChunk(record.Get(), &equal) == AAX_SUCCESS);
  if (foreign)
    Require(equal == 1);
  else if (fSize < kWholeChunk)
    Require(equal == 0);
  else
    Require(equal <= 1);

  const Observable before(*plugin);
  const AAX_Result result = plugin->SetChunk(record.Get()->fChunkID, record.Get());
  if (foreign || refused)
  {
    Require(result == (foreign ? AAX_ERROR_INVALID_CHUNK_ID : AAX_ERROR_INVALID_ARGUMENT));
    Require(Observable(*plugin) == before);
    return 0;
  }
  Require(result == AAX_SUCCESS);
  int32_t changes = 0;
  plugin->GetNumberOfChanges(&changes);
  Require(initialise ? changes > before.mChanges : changes == before.mChanges + 1);
  RequireSaneParameters(*plugin);

  // The restored state saves as a whole chunk that compares equal, and restoring that chunk
  // into another instance saves the same bytes again.
  const std::vector<uint8_t> saved = FetchChunk(*plugin);
  Record savedRecord(saved.size());
  std::memcpy(savedRecord.Data(), saved.data(), saved.size());
  savedRecord.Get()->fSize = int32_t(saved.size());
  savedRecord.Get()->fChunkID = kChunkID;
  Require(plugin->CompareActiveChunk(savedRecord.Get(), &equal) == AAX_SUCCESS && equal == 1);

  vunohost::InstanceContext secondHost(vuno_test::kHostSampleRate, vuno_test::FrameworkComponent());
  std::unique_ptr<VUNO> second = MakeInstance(initialise, secondHost);
  Require(second->SetChunk(kChunkID, savedRecord.Get()) == AAX_SUCCESS);
  Require(FetchChunk(*second) == saved);
  return 0;
}
