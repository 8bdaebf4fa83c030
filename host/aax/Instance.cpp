/*
 * Runs one instance of the module's first effect. The constructor creates it through the
 * registered effect-parameters procedure, AddRefs it, initialises it with the InstanceContext,
 * then builds the render record and reads the parameter list; the destructor undoes these steps in
 * reverse. Parameters are read once, and each range is derived from the display texts of
 * normalised 0 and 1, which HostParameter then converts to and from. State goes through one chunk
 * record held in word-aligned storage with guard bytes behind its data, so a chunk written past
 * its announced size is detected. Render and Idle forward to the render record and TimerWakeup.
 */
#include "Instance.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "AAX_Callbacks.h"
#include "AAX_Properties.h"
#include "HostErrors.h"

namespace vunohost
{

namespace
{
// Capacities of the text buffers handed to the instance; FromBuffer reads at most this many bytes,
// so a text without a terminator is cut rather than overrun.
constexpr int32_t kIDCapacity = 64;
constexpr int32_t kTextCapacity = 256;
// Larger chunks than this are not state but a broken size.
constexpr uint32_t kMaxChunkBytes = 64u << 20;
// Bytes behind a chunk's data that the instance must leave alone.
constexpr size_t kChunkGuardBytes = 64;
// Every guard byte is set to this value before GetChunk; any other value afterwards means the
// instance wrote past the announced data.
constexpr unsigned char kGuardByte = 0xA5;

// The number a display text starts with ("-15.00 dB" gives -15), if it starts with one.
bool LeadingNumber(const std::string& text, double& value)
{
  // strtod skips leading white space and stops at the first character that cannot continue a
  // number. The result counts only when something was consumed and it is finite, so "Off" and "inf
  // dB" both give false.
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  return end != begin && std::isfinite(value);
}

// A display text that starts with a number written without a fraction or exponent ("1",
// "-3 st"; not "0.00 dB").
bool LeadingWholeNumber(const std::string& text)
{
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // The consumed span is searched for a point, an exponent or a hex marker. "2.0", "1e3" and
  // "0x10" all parse but give false; "-3 st" gives true.
  return end != begin && std::isfinite(value) &&
         std::string(begin, size_t(end - begin)).find_first_of(".eExXpP") == std::string::npos;
}

// "Master Bypass" and "master-bypass" compare equal.
std::string NameKey(const std::string& name)
{
  std::string key;
  // Spaces and underscores become dashes and letters go to lower case, so "Master_Bypass", "master
  // bypass" and "MASTER-BYPASS" all give "master-bypass".
  for (char c : name)
    key += (c == ' ' || c == '_') ? '-' : char(std::tolower((unsigned char)c));
  return key;
}

std::string FromBuffer(const char* buffer, int32_t capacity)
{
  // strnlen stops at the capacity, so a buffer filled to its end without a terminator still yields
  // at most capacity characters.
  return std::string(buffer, strnlen(buffer, size_t(capacity)));
}
} // namespace

void HostParameter::CheckValue(double value, const std::string& given) const
{
  // The two ends may come in either order, because a display can fall as the normalised value
  // rises, so the check uses the smaller and the larger.
  const double low = std::fmin(mMinimum, mMaximum);
  const double high = std::fmax(mMinimum, mMaximum);
  char range[64];
  std::snprintf(range, sizeof(range), "%g to %g", low, high);
  // Written as a negated test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= low && value <= high))
    throw UsageError(given + " is outside the range of " + mName + ", " + range);
  // For a two-value range the message names both values. For example, 0.5 given to a 0-to-1
  // parameter named Bypass gives "0.5 is not a value of Bypass, which takes 0 or 1".
  if (mWholeNumbers && value != std::round(value))
    throw UsageError(given + " is not a value of " + mName + ", which takes " +
                     (high - low == 1.0
                          ? std::to_string(int64_t(low)) + " or " + std::to_string(int64_t(high))
                          : "the whole numbers " + std::string(range)));
}

double HostParameter::Normalize(double value) const
{
  // A range of zero width would divide by zero, so every value maps to 0 instead.
  if (mMaximum == mMinimum) return 0.0;
  // Reversed ends work too: with minimum 10 and maximum 0, value 2.5 gives (2.5-10)/(0-10) = 0.75.
  // Values beyond either end are limited to 0 or 1.
  return std::fmin(1.0, std::fmax(0.0, (value - mMinimum) / (mMaximum - mMinimum)));
}

double HostParameter::Denormalize(double normalized) const
{
  // Linear and unlimited; normalised 0.75 over 10 to 0 gives 2.5 back.
  return mMinimum + normalized * (mMaximum - mMinimum);
}

struct Instance::ChunkStorage
{
  // The record lives in 64-bit words, so the AAX_SPlugInChunk placed at their start is suitably
  // aligned. Moving the vector keeps its buffer, so mChunk stays valid when the storage is
  // returned by value.
  std::vector<uint64_t> mWords;
  AAX_SPlugInChunk* mChunk = nullptr;
  uint32_t mCapacity = 0; // data bytes
  unsigned char* Guard() const
  {
    // The guard is counted from fData plus the capacity, not from the end of the declared record.
    return reinterpret_cast<unsigned char*>(mChunk->fData) + mCapacity;
  }
};

Instance::Instance(std::shared_ptr<Module> module, size_t componentIndex,
                   AAX_CSampleRate sampleRate)
    : mModule(std::move(module)), mComponentIndex(componentIndex), mSampleRate(sampleRate),
      mContext(sampleRate, mModule->Package().mEffects.front().mComponents.at(componentIndex))
{
  const EffectDescription& effect = mModule->Package().mEffects.front();
  const auto create = reinterpret_cast<AAX_CCreateEffectParametersProc>(
      effect.ProcPtr(AAX_eProcPtrID_Create_EffectParameters));
  if (!create) throw HostError("the effect registered no effect-parameters procedure (0)");
  mEffect = create();
  if (!mEffect) throw HostError("the effect-parameters procedure created no instance");
  // The host keeps its own reference for the instance's lifetime; the destructor's Release
  // balances it.
  mEffect->AddRef();
  // The context learns of the effect before Initialize, and it is detached on every failure path
  // and in the destructor before the effect is released.
  mContext.Attach(mEffect);

  const AAX_Result initialized = mEffect->Initialize(&mContext);
  if (initialized != AAX_SUCCESS)
  {
    // Uninitialize is skipped after a failed Initialize; only the detach and the Release need
    // undoing.
    mContext.Attach(nullptr);
    mEffect->Release();
    throw HostError("the instance failed to initialise: " + ResultText(initialized));
  }
  mInitialized = true;
  try
  {
    mRecord = std::make_unique<RenderRecord>(Component(), *mEffect, mContext, kMaxBlockFrames);
    ReadParameters();
  }
  catch (...)
  {
    mEffect->Uninitialize();
    mContext.Attach(nullptr);
    mEffect->Release();
    throw;
  }
}

Instance::~Instance()
{
  // The render record goes first, while the effect is still initialised and attached; then come
  // Uninitialize, detach and Release, the reverse of construction.
  mRecord.reset();
  if (mInitialized) mEffect->Uninitialize();
  mContext.Attach(nullptr);
  mEffect->Release();
}

const ComponentDescription& Instance::Component() const
{
  // The index is not checked here because the constructor's at() already proved it in range.
  return mModule->Package().mEffects.front().mComponents[mComponentIndex];
}

void Instance::ReadParameters()
{
  char id[kIDCapacity] = {};
  if (mEffect->GetMasterBypassParameter(id, kIDCapacity) == AAX_SUCCESS)
    mMasterBypassID = FromBuffer(id, kIDCapacity);

  int32_t count = 0;
  // A failed count is treated as no parameters rather than as an error.
  if (mEffect->GetNumberOfParameters(&count) != AAX_SUCCESS) count = 0;
  for (int32_t i = 0; i < count; ++i)
  {
    // The buffer is cleared for each parameter, so an identifier written without a terminator does
    // not pick up the tail of the previous one.
    std::memset(id, 0, sizeof(id));
    // A parameter whose identifier cannot be read is skipped, so Parameters() may hold fewer than
    // count entries.
    if (mEffect->GetParameterIDFromIndex(i, id, kIDCapacity) != AAX_SUCCESS) continue;
    HostParameter parameter;
    parameter.mID = FromBuffer(id, kIDCapacity);
    char name[kTextCapacity] = {};
    if (mEffect->GetParameterName(parameter.mID.c_str(), name, kTextCapacity) == AAX_SUCCESS)
      parameter.mName = FromBuffer(name, kTextCapacity);
    if (mEffect->GetParameterDefaultNormalizedValue(parameter.mID.c_str(), &parameter.mDefault) !=
        AAX_SUCCESS)
      parameter.mDefault = 0.0;
    parameter.mDisplayAtZero = DisplayText(parameter.mID, 0.0);
    parameter.mDisplayAtOne = DisplayText(parameter.mID, 1.0);
    parameter.mDisplayOfDefault = DisplayText(parameter.mID, parameter.mDefault);
    double low = 0.0, high = 0.0;
    // Displays of "-60.0 dB" and "12.0 dB" give the range -60 to 12, not in whole numbers; "0" and
    // "4" give 0 to 4 in whole numbers. Equal ends, or an empty text from a refused display, leave
    // the 0 to 1 default with no range.
    if (LeadingNumber(parameter.mDisplayAtZero, low) &&
        LeadingNumber(parameter.mDisplayAtOne, high) && low != high)
    {
      parameter.mHasRange = true;
      parameter.mMinimum = low;
      parameter.mMaximum = high;
      parameter.mWholeNumbers = LeadingWholeNumber(parameter.mDisplayAtZero) &&
                                LeadingWholeNumber(parameter.mDisplayAtOne);
    }
    // A host's master bypass is a switch: on or bypassed, as Bypass takes 0 or 1.
    if (parameter.mID == mMasterBypassID) parameter.mWholeNumbers = true;
    mParameters.push_back(parameter);
  }
}

const HostParameter* Instance::FindParameter(const std::string& name) const
{
  // Both sides go through NameKey, and the first match in instance order wins, so a later
  // parameter with the same key is never found.
  const std::string key = NameKey(name);
  for (const HostParameter& parameter : mParameters)
    if (NameKey(parameter.mName) == key) return &parameter;
  return nullptr;
}

std::string Instance::DisplayText(const std::string& id, double normalized) const
{
  char text[kTextCapacity] = {};
  // A refusal gives an empty text, which ReadParameters treats as having no number.
  if (mEffect->GetParameterStringFromValue(id.c_str(), normalized, text, kTextCapacity) !=
      AAX_SUCCESS)
    return {};
  return FromBuffer(text, kTextCapacity);
}

double Instance::NormalizedValue(const std::string& id) const
{
  double value = 0.0;
  // Any failure, not only an unknown identifier, is reported as a missing parameter.
  if (mEffect->GetParameterNormalizedValue(id.c_str(), &value) != AAX_SUCCESS)
    throw HostError("the instance has no parameter " + id);
  return value;
}

void Instance::Automate(const std::string& id, double normalized)
{
  const AAX_Result result =
      mEffect->UpdateParameterNormalizedValue(id.c_str(), normalized, AAX_eUpdateSource_Parameter);
  if (result != AAX_SUCCESS)
    throw HostError("the instance refused the value of parameter " + id + ": " +
                    ResultText(result));
}

AAX_CTypeID Instance::ChunkID() const
{
  int32_t count = 0;
  AAX_CTypeID chunkID = 0;
  // Only the first chunk is used; a count below 1 or a failed lookup means there is no state.
  if (mEffect->GetNumberOfChunks(&count) != AAX_SUCCESS || count < 1 ||
      mEffect->GetChunkIDFromIndex(0, &chunkID) != AAX_SUCCESS)
    throw HostError("the instance has no state chunk");
  return chunkID;
}

Instance::ChunkStorage Instance::NewChunk(AAX_CTypeID chunkID, uint32_t size) const
{
  ChunkStorage storage;
  const size_t bytes = sizeof(AAX_SPlugInChunk) + size + kChunkGuardBytes;
  // Rounds up to whole words; for example, 100 bytes take 13 words. The size is counted past the
  // whole declared record, so fData has room for size bytes plus the guard.
  storage.mWords.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  // Placement new value-initialises the record inside the zeroed words; the vector owns that
  // memory, so no delete follows.
  storage.mChunk = new (storage.mWords.data()) AAX_SPlugInChunk();
  storage.mCapacity = size;
  std::memset(storage.Guard(), kGuardByte, kChunkGuardBytes);

  const ComponentDescription& component = Component();
  AAX_SPlugInChunk& chunk = *storage.mChunk;
  // fSize starts as the announced size; the instance overwrites it with the number of bytes it
  // filled, which SaveState checks.
  chunk.fSize = int32_t(size);
  chunk.fVersion = 1;
  // A manufacturer or product identifier missing from the component's properties is left as 0.
  chunk.fManufacturerID = AAX_CTypeID(component.Property(AAX_eProperty_ManufacturerID).value_or(0));
  chunk.fProductID = AAX_CTypeID(component.Property(AAX_eProperty_ProductID).value_or(0));
  chunk.fPlugInID = component.NativeTypeID();
  chunk.fChunkID = chunkID;
  const std::vector<std::string>& names = mModule->Package().mEffects.front().mNames;
  if (!names.empty())
    std::strncpy(reinterpret_cast<char*>(chunk.fName), names.front().c_str(),
                 sizeof(chunk.fName) - 1);
  return storage;
}

std::vector<uint8_t> Instance::SaveState() const
{
  const AAX_CTypeID chunkID = ChunkID();
  uint32_t size = 0;
  const AAX_Result sized = mEffect->GetChunkSize(chunkID, &size);
  if (sized != AAX_SUCCESS)
    throw HostError("the instance gave no chunk size: " + ResultText(sized));
  // Checked before allocating, so an announced size above 64 MiB throws instead of reserving up to
  // 4 GiB.
  if (size > kMaxChunkBytes)
    throw HostError("the instance announced a chunk of " + std::to_string(size) + " bytes");

  ChunkStorage storage = NewChunk(chunkID, size);
  const AAX_Result got = mEffect->GetChunk(chunkID, storage.mChunk);
  if (got != AAX_SUCCESS) throw HostError("the instance gave no chunk: " + ResultText(got));
  const int32_t written = storage.mChunk->fSize;
  // A negative count, or one larger than announced, is refused; a smaller count is allowed and
  // only those bytes are returned.
  if (written < 0 || uint32_t(written) > size)
    throw HostError("the instance filled a chunk of " + std::to_string(written) +
                    " bytes after announcing " + std::to_string(size));
  // A plausible fSize does not prove the writes stayed in bounds, so every guard byte is checked
  // as well.
  for (size_t i = 0; i < kChunkGuardBytes; ++i)
    if (storage.Guard()[i] != kGuardByte)
      throw HostError("the instance wrote past the " + std::to_string(size) +
                      " chunk bytes it announced");
  const auto* data = reinterpret_cast<const uint8_t*>(storage.mChunk->fData);
  return std::vector<uint8_t>(data, data + written);
}

void Instance::LoadState(const std::vector<uint8_t>& bytes)
{
  // The size is checked first, so the uint32_t conversion below cannot truncate.
  if (bytes.size() > kMaxChunkBytes) throw HostError("the state is too large to be a chunk");
  const AAX_CTypeID chunkID = ChunkID();
  ChunkStorage storage = NewChunk(chunkID, uint32_t(bytes.size()));
  // The copy is skipped for empty state; the record still goes out, with fSize 0.
  if (!bytes.empty()) std::memcpy(storage.mChunk->fData, bytes.data(), bytes.size());
  const AAX_Result restored = mEffect->SetChunk(chunkID, storage.mChunk);
  if (restored != AAX_SUCCESS)
    throw HostError("the instance refused the state: " + ResultText(restored));
}

void Instance::Render(const float* const* inputs, float* const* outputs, int frames)
{
  mRecord->Render(inputs, outputs, frames);
}

void Instance::Idle()
{
  mEffect->TimerWakeup();
}

} // namespace vunohost
