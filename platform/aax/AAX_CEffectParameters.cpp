#include "AAX_CEffectParameters.h"

// Initial skeleton; the full behaviour is written with the AAX layer.
AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

ACFRESULT AAX_CEffectParameters::QueryInterface(const acfIID& iid, void** outInterface)
{
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  if (iid == IID_IACFUnknown || iid == IID_AAX_IEffectParameters)
  {
    *outInterface = static_cast<AAX_IEffectParameters*>(this);
    AddRef();
    return ACF_OK;
  }
  return ACF_E_NOINTERFACE;
}

AAX_Result AAX_CEffectParameters::Initialize(IACFUnknown* hostContext)
{
  mHostContext = hostContext;
  return EffectInit();
}
AAX_Result AAX_CEffectParameters::Uninitialize() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* outCount) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(char* outID, int32_t capacity) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t, char*, int32_t) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID, int32_t*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID, char*, int32_t) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID, AAX_CBoolean*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID, int32_t*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID, int32_t*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID, double*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID, double*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID, double, char*, int32_t) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID, double) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID, double, AAX_EUpdateSource) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* outCount) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void*, uint32_t) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::TimerWakeup() { return AAX_SUCCESS; }
