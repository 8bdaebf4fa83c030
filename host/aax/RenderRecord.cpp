/*
 * Builds the memory block that a component's native render procedure reads as its context, then
 * feeds it one host block per Render call. The constructor sizes mSlots to the highest field index
 * plus one, and NewSlot fills each registered index with storage from NewBlock, NewChannels or
 * NewMeters. Every block lives in mBlocks for the record's lifetime, so the slot pointers stay
 * valid. Render copies audio into the host's own channel buffers, refreshes the frame count and
 * data-in packets, calls the procedure, then advances the clock and copies the output out.
 */
#include "RenderRecord.h"

#include <algorithm>
#include <cstring>

#include "HostErrors.h"

namespace vunohost
{

namespace
{
// What a MIDI node slot points at: the host offers no MIDI, so every node is an empty block.
constexpr size_t kMidiNodeBytes = 64;
} // namespace

void* RenderRecord::NewBlock(size_t bytes)
{
  // The size is rounded up to whole max_align_t units, with at least one unit, so a zero-byte
  // field still gets a distinct non-null block; with a 16-byte max_align_t, 20 bytes become 2
  // units or 32 bytes.
  const size_t count = std::max<size_t>(1, (bytes + sizeof(max_align_t) - 1) / sizeof(max_align_t));
  mBlocks.push_back(std::unique_ptr<max_align_t[]>(new max_align_t[count]));
  std::memset(mBlocks.back().get(), 0, count * sizeof(max_align_t));
  return mBlocks.back().get();
}

void* RenderRecord::NewChannels(int channels, std::vector<float*>& pointers,
                                std::vector<std::vector<float>>& buffers)
{
  // A negative channel count gives no channels; each buffer holds mMaxFrames floats, so Render
  // never needs more room. The returned pointer array must not be resized later, because the slot
  // keeps its address.
  buffers.assign(size_t(std::max(channels, 0)), std::vector<float>(size_t(mMaxFrames), 0.0f));
  pointers.clear();
  for (auto& buffer : buffers)
    pointers.push_back(buffer.data());
  return pointers.data();
}

RenderRecord::RenderRecord(const ComponentDescription& component,
                           const AAX_IEffectParameters& effect, const InstanceContext& context,
                           int maxFrames)
    : mContext(context), mMaxFrames(maxFrames)
{
  if (component.mProcedures.empty())
    throw HostError("the component has no native render procedure");
  mProcedure = component.mProcedures.front().mProcedure;

  // Starting at -1 means a component with no fields gets no slots; the audio check below then
  // throws.
  AAX_CFieldIndex highest = -1;
  for (const FieldDescription& field : component.mFields)
    highest = std::max(highest, field.mIndex);
  mSlots.assign(size_t(highest + 1), nullptr);

  int audioInFields = 0, audioOutFields = 0;
  for (const FieldDescription& field : component.mFields)
  {
    audioInFields += field.mKind == FieldKind::kAudioIn;
    audioOutFields += field.mKind == FieldKind::kAudioOut;
    // The count is checked before NewSlot, so a second audio field throws before NewChannels could
    // reassign mInputs or mOutputs and leave the first slot pointing at freed storage.
    if (audioInFields > 1) throw HostError("the component registers two audio-input fields");
    if (audioOutFields > 1) throw HostError("the component registers two audio-output fields");
    mSlots[size_t(field.mIndex)] = NewSlot(field, component, effect);
  }
  if (audioInFields == 0 || audioOutFields == 0 || component.InputChannels() <= 0 ||
      component.OutputChannels() <= 0)
    throw HostError("the component's render record has no audio inputs or outputs");
}

void* RenderRecord::NewSlot(const FieldDescription& field, const ComponentDescription& component,
                            const AAX_IEffectParameters& effect)
{
  switch (field.mKind)
  {
  case FieldKind::kAudioIn:
    return NewChannels(component.InputChannels(), mInputs, mInputBuffers);
  case FieldKind::kAudioOut:
    return NewChannels(component.OutputChannels(), mOutputs, mOutputBuffers);
  case FieldKind::kBufferLength:
    mBufferLength = static_cast<int32_t*>(NewBlock(sizeof(int32_t)));
    return mBufferLength;
  case FieldKind::kClock:
    mClock = static_cast<int64_t*>(NewBlock(sizeof(int64_t)));
    return mClock;
  case FieldKind::kSideChainIn:
    return NewBlock(sizeof(int32_t)); // 0: none connected
  case FieldKind::kMidiNode:
    return NewBlock(kMidiNodeBytes);
  case FieldKind::kMeters:
    return NewMeters(field.mMeterIDs.size());
  case FieldKind::kDataInPort:
  {
    void* packet = NewBlock(field.mPacketSize);
    // Kept so that Render can copy the newest posted packet into this block before each call.
    mPorts.push_back({field.mIndex, packet, field.mPacketSize});
    return packet;
  }
  case FieldKind::kPrivateData:
  {
    void* data = NewBlock(size_t(field.mDataSize));
    // The instance fills the zeroed block with its initial private state; a refusal aborts
    // building the record.
    const AAX_Result reset = effect.ResetFieldData(field.mIndex, data, uint32_t(field.mDataSize));
    if (reset != AAX_SUCCESS)
      throw HostError("the instance failed to reset render-record field " +
                      std::to_string(field.mIndex) + ": " + ResultText(reset));
    return data;
  }
  }
  // A kind not handled above leaves its slot null.
  return nullptr;
}

void* RenderRecord::NewMeters(size_t count)
{
  // An array of pointers to one float per meter, the floats right behind it.
  void* block = NewBlock(count * (sizeof(float*) + sizeof(float)));
  float** pointers = static_cast<float**>(block);
  float* values = reinterpret_cast<float*>(pointers + count);
  for (size_t i = 0; i < count; ++i)
    pointers[i] = values + i;
  return block;
}

void RenderRecord::Render(const float* const* inputs, float* const* outputs, int frames)
{
  // Frames outside 0 to MaxFrames are clamped, because the host buffers hold exactly MaxFrames
  // floats per channel.
  frames = std::clamp(frames, 0, mMaxFrames);
  for (size_t c = 0; c < mInputs.size(); ++c)
    std::memcpy(mInputs[c], inputs[c], size_t(frames) * sizeof(float));
  for (size_t c = 0; c < mOutputs.size(); ++c)
    std::memset(mOutputs[c], 0, size_t(frames) * sizeof(float));
  if (mBufferLength) *mBufferLength = frames;
  for (const PortSlot& port : mPorts)
    mContext.LatestPacket(port.mField, port.mPacket, port.mSize);

  // The procedure receives a range of instance records; here the range holds a single record, this
  // one.
  void* records[] = {mSlots.data()};
  mProcedure(records, records + 1);

  // The clock is advanced after the call, so the procedure sees the start frame of the block: for
  // two 512-frame blocks it reads 0 and then 512.
  if (mClock) *mClock += frames;
  for (size_t c = 0; c < mOutputs.size(); ++c)
    std::memcpy(outputs[c], mOutputs[c], size_t(frames) * sizeof(float));
}

} // namespace vunohost
