// The SDK's base implementation of the effect-parameters interface: parameter manager,
// controller and automation delegate, change counter, and the default chunk answers.
#pragma once

#include "AAX_CParameterManager.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "ACFUnknown.h"

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
  AAX_CEffectParameters();
  // Gives back the host interfaces still held.
  ~AAX_CEffectParameters() override;

  // IACFUnknown: the host's references; the last release deletes the object. Any thread.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return InternalAddRef(); }
  acfUInt32 Release() override { return InternalRelease(); }

  // Host thread: takes the controller and the automation delegate from the context (one
  // reference each), hands the delegate to the parameters, then EffectInit. Allocates.
  AAX_Result Initialize(IACFUnknown* hostContext) override;
  // Host thread: the parameters lose the delegate; both host interfaces are released.
  AAX_Result Uninitialize() override;

  // Parameter queries, host threads. An identifier no parameter has gives
  // AAX_ERROR_INVALID_PARAMETER_ID, a null out-pointer AAX_ERROR_NULL_OBJECT. Texts are cut
  // to fit capacity bytes, terminator included; capacity < 1 gives AAX_ERROR_INVALID_ARGUMENT.

  AAX_Result GetNumberOfParameters(int32_t* outCount) const override;
  AAX_Result GetMasterBypassParameter(char* outID, int32_t capacity) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, char* outID, int32_t capacity) const override;
  AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* outIndex) const override;
  AAX_Result GetParameterName(AAX_CParamID id, char* outName, int32_t capacity) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID id,
                                       AAX_CBoolean* outAutomatable) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* outSteps) const override;
  AAX_Result GetParameterType(AAX_CParamID id, int32_t* outType) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* outValue) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* outValue) const override;
  AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalizedValue, char* outText,
                                         int32_t capacity) const override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalizedValue) override;
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                            AAX_EUpdateSource source) override;

  // Chunks: one chunk; the derived class answers for it. Host thread.
  AAX_Result GetNumberOfChunks(int32_t* outCount) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                AAX_CBoolean* outIsEqual) const override;
  AAX_Result GetNumberOfChanges(int32_t* outCount) const override;

  // Default: the field zero-filled. Host thread.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
  // Default: nothing. Host main thread.
  AAX_Result TimerWakeup() override;

  // The master bypass parameter's identifier.
  static constexpr const char* kMasterBypassID = "MasterBypassID";

  // Called after every granted parameter update: the render side learns of the change by a
  // new state number. Host thread. Default: nothing.
  virtual AAX_Result GenerateCoefficients() { return AAX_SUCCESS; }

protected:
  // Called by Initialize once the controller is known: publish the parameters here.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

  AAX_IController* Controller() const { return mController; }
  AAX_IAutomationDelegate* AutomationDelegate() const { return mAutomationDelegate; }

  AAX_CParameterManager mParameterManager;
  int32_t mChangeCount = 0; // counts restores and host parameter updates

private:
  void ReleaseHostInterfaces();

  AAX_IController* mController = nullptr;                 // one reference, or null
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr; // one reference, or null
};
