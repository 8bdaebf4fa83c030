// The framework's AAX effect-parameters base: the render record, its private data, the
// native render procedure, and the state-number packet. What the AAX host holds.
#pragma once

#include <cstdint>

#include "AAX_CEffectParameters.h"

namespace iplug
{

class AAX_CIPlugParameters;

// Private data of a render record: the instance it belongs to (slot 23).
struct AAX_SIPlugPrivateData
{
  AAX_CIPlugParameters* mInstance;
};

// The render record the host fills for every render call of an instance: 27 pointer-sized
// slots; a slot's position is its field index.
struct RenderInfo
{
  float** mAudioInputs;                // 0: input channel buffers (float32)
  float** mAudioOutputs;               // 1: output channel buffers (float32)
  int32_t* mBufferLength;              // 2: frames in this call
  void* mClock;                        // 3
  void* mInputMidiNode;                // 4
  void* mOutputMidiNode;               // 5
  void* mGlobalMidiNode;               // 6
  void* mTransportNode;                // 7: the host's transport interface
  void* mAdditionalMidiNodes[15];      // 8 to 22
  AAX_SIPlugPrivateData* mPrivateData; // 23
  void* mMeters;                       // 24
  int64_t* mCurrentStateNumber;        // 25: last state-number packet posted
  int32_t* mSideChainChannel;          // 26
};

enum ERenderInfoField : AAX_CFieldIndex
{
  kFieldAudioInputs = 0,
  kFieldAudioOutputs = 1,
  kFieldBufferLength = 2,
  kFieldClock = 3,
  kFieldInputMidiNode = 4,
  kFieldOutputMidiNode = 5,
  kFieldGlobalMidiNode = 6,
  kFieldTransportNode = 7,
  kFieldAdditionalMidiNodes = 8,
  kFieldPrivateData = 23,
  kFieldMeters = 24,
  kFieldCurrentStateNumber = 25,
  kFieldSideChainChannel = 26,
  kNumRenderInfoFields = 27
};

static_assert(sizeof(RenderInfo) == kNumRenderInfoFields * sizeof(void*), "one slot per field");

class AAX_CIPlugParameters : public AAX_CEffectParameters
{
public:
  AAX_CIPlugParameters();
  ~AAX_CIPlugParameters() override;

  // Zero-fills a private-data field; slot 23 then receives this instance's address. A slot 23
  // of another size than sizeof(AAX_SIPlugPrivateData) is reported to the host as a failed
  // assertion; it receives the address only when it has room for it. Host thread.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t iDataSize) const override;

  // The native render procedure registered for every component. Audio thread. For each record
  // in [begin, end) whose private data names an instance, hands it to RenderHostBlock.
  static void RenderAudioProc(RenderInfo* const inInstancesBegin[], const void* inInstancesEnd);

  // Advances the state number and posts it to slot 25's data-in port through the controller
  // (after every granted parameter update). Host thread.
  AAX_Result GenerateCoefficients() override;

protected:
  // One render call of this instance. Audio thread; no allocation, no lock.
  virtual void RenderHostBlock(RenderInfo* renderInfo) = 0;

  int64_t mStateNumber = 0;
};

} // namespace iplug
