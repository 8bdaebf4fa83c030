// The render record of the framework's AAX components: the layout the host fills for every
// render call, and the private data that names the instance. A host needs only this header
// (no code of the module) to lay out records.
#pragma once

#include <cstdint>

#include "AAX_Types.h"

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

} // namespace iplug
