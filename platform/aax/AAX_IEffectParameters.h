// The effect-parameters interface: what the host holds for every plug-in instance and calls
// for initialisation, parameters, state chunks and the render records' private data.
// Strings cross the boundary as zero-terminated texts in buffers the caller provides.
#pragma once

#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IEffectParameters{0x4141585F'45465050ull};

// Who asked for a parameter update.
enum AAX_EUpdateSource : int32_t
{
  AAX_eUpdateSource_Unspecified = 0,
  AAX_eUpdateSource_Parameter = 1,
  AAX_eUpdateSource_Chunk = 2,
  AAX_eUpdateSource_Delay = 3
};

class AAX_IACFEffectParameters : public IACFUnknown
{
public:
  // Host thread. hostContext offers AAX_IController and AAX_IAutomationDelegate.
  virtual AAX_Result Initialize(IACFUnknown* hostContext) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Parameters, host threads.
  virtual AAX_Result GetNumberOfParameters(int32_t* outCount) const = 0;
  virtual AAX_Result GetMasterBypassParameter(char* outID, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, char* outID,
                                             int32_t capacity) const = 0;
  virtual AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* outIndex) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID id, char* outName, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id,
                                               AAX_CBoolean* outAutomatable) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* outSteps) const = 0;
  virtual AAX_Result GetParameterType(AAX_CParamID id, int32_t* outType) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* outValue) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id,
                                                        double* outValue) const = 0;
  // The host's display of a normalised value: number, unit, as the parameter's display shows it.
  virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalizedValue,
                                                 char* outText, int32_t capacity) const = 0;
  // A request from the plug-in side or the host's UI: goes through the automation delegate
  // when the host offers one, else straight to UpdateParameterNormalizedValue.
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalizedValue) = 0;
  // The host applies a value (automation playback, a set request granted).
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                                    AAX_EUpdateSource source) = 0;

  // State chunks, host thread.
  virtual AAX_Result GetNumberOfChunks(int32_t* outCount) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                        AAX_CBoolean* outIsEqual) const = 0;
  virtual AAX_Result GetNumberOfChanges(int32_t* outCount) const = 0;

  // Render records: the host initialises every private-data field of a new record with this.
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const = 0;
  // The host's periodic call on its main thread (the thread that created the instance).
  virtual AAX_Result TimerWakeup() = 0;
};

// The SDK-side face of the same interface.
class AAX_IEffectParameters : public AAX_IACFEffectParameters
{
};
