// One instance's render record, laid out from the fields its component registered: one
// pointer-sized slot per field index, each pointing at storage the host keeps for that field
// (channel-pointer arrays, the frame count, the clock, private data reset through the
// instance's ResetFieldData, the newest packet of each data-in port, node blocks, meters).
// Slots that no field registered stay null.
//
// Built on the host thread after the instance is initialised; Render runs on the audio thread
// and neither allocates nor locks but to fetch posted packets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AAX_IEffectParameters.h"
#include "Description.h"
#include "InstanceContext.h"

namespace vunohost
{

class RenderRecord
{
public:
  // Throws HostError when the component has no render procedure, no audio slots, or a
  // private-data field the instance refuses to reset.
  RenderRecord(const ComponentDescription& component, const AAX_IEffectParameters& effect,
               const InstanceContext& context, int maxFrames);

  RenderRecord(const RenderRecord&) = delete;
  RenderRecord& operator=(const RenderRecord&) = delete;

  int InputChannels() const { return int(mInputs.size()); }
  int OutputChannels() const { return int(mOutputs.size()); }
  int MaxFrames() const { return mMaxFrames; }

  // One render call of 0..MaxFrames() frames: inputs[c] and outputs[c] for every channel of the
  // component. Input and output may not overlap. Audio thread.
  void Render(const float* const* inputs, float* const* outputs, int frames);

private:
  // The storage a field's slot points at, made for its kind. Throws HostError.
  void* NewSlot(const FieldDescription& field, const ComponentDescription& component,
                const AAX_IEffectParameters& effect);
  // Zeroed storage of at least `bytes` bytes, aligned for any scalar.
  void* NewBlock(size_t bytes);
  // A channel buffer of MaxFrames() floats per channel; returns the channel-pointer array.
  void* NewChannels(int channels, std::vector<float*>& pointers,
                    std::vector<std::vector<float>>& buffers);
  // `count` meters: an array of pointers, each to a float of its own.
  void* NewMeters(size_t count);

  struct PortSlot
  {
    AAX_CFieldIndex mField;
    void* mPacket;
    uint32_t mSize;
  };

  const InstanceContext& mContext;
  AAX_CProcessProc mProcedure = nullptr;
  int mMaxFrames;
  std::vector<void*> mSlots;
  std::vector<std::unique_ptr<max_align_t[]>> mBlocks;
  std::vector<float*> mInputs;  // the channel pointers slot 'audio inputs' points at
  std::vector<float*> mOutputs; // the same for 'audio outputs'
  std::vector<std::vector<float>> mInputBuffers; // the host's own channel buffers
  std::vector<std::vector<float>> mOutputBuffers;
  std::vector<PortSlot> mPorts;
  int32_t* mBufferLength = nullptr;
  int64_t* mClock = nullptr;
};

} // namespace vunohost
