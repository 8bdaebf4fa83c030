/*
 * Answers the host's parameter queries by looking parameters up in mParameterManager and copying
 * their properties into caller buffers. It keeps the controller and automation delegate the host
 * context offers, one reference each. Initialize takes those interfaces and hands the delegate to
 * the manager before EffectInit; Uninitialize and the destructor give them back. A value set while
 * a delegate is held goes to the parameter; without one it goes straight through
 * UpdateParameterNormalizedValue, which applies it and calls GenerateCoefficients. The base chunk
 * calls answer for no chunk of their own.
 */
#include "AAX_CEffectParameters.h"

#include <algorithm>
#include <cstring>

namespace
{
// Copies text into a caller's buffer of capacity bytes, cut to fit, always terminated.
AAX_Result CopyText(const char* text, char* outText, int32_t capacity)
{
  if (!outText) return AAX_ERROR_NULL_OBJECT;
  // capacity is checked first, so capacity - 1 below cannot wrap to a huge size_t.
  if (capacity < 1) return AAX_ERROR_INVALID_ARGUMENT;
  // Cut to capacity - 1 bytes: "MasterBypassID" into 5 bytes copies "Mast" and its terminator.
  const size_t length = std::min(std::strlen(text), size_t(capacity) - 1);
  std::memcpy(outText, text, length);
  outText[length] = '\0';
  return AAX_SUCCESS;
}

// One property of the parameter named id into *out: AAX_ERROR_INVALID_PARAMETER_ID when no
// parameter has the id, AAX_ERROR_NULL_OBJECT without out.
template <typename Value, typename Read>
AAX_Result ReadParameter(const AAX_CParameterManager& manager, AAX_CParamID id, Value* out,
                         Read read)
{
  const AAX_IParameter* parameter = manager.GetParameterByID(id);
  // The id is checked before out, so an unknown id with a null out gives
  // AAX_ERROR_INVALID_PARAMETER_ID.
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!out) return AAX_ERROR_NULL_OBJECT;
  *out = read(*parameter);
  return AAX_SUCCESS;
}

// QueryInterface for one host interface; null when the context does not offer it.
template <typename Interface> Interface* QueryHost(IACFUnknown* context, const acfIID& iid)
{
  void* found = nullptr;
  // A successful QueryInterface leaves its reference in found, and the caller owns it.
  if (!context || context->QueryInterface(iid, &found) != ACF_OK) return nullptr;
  return static_cast<Interface*>(found);
}
} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
  ReleaseHostInterfaces();
}

ACFRESULT AAX_CEffectParameters::QueryInterface(const acfIID& iid, void** outInterface)
{
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  if (iid == IID_IACFUnknown || iid == IID_AAX_IEffectParameters)
  {
    *outInterface = static_cast<AAX_IEffectParameters*>(this);
    // Each pointer handed out carries its own reference, which the caller releases.
    AddRef();
    return ACF_OK;
  }
  return ACF_E_NOINTERFACE;
}

void AAX_CEffectParameters::ReleaseHostInterfaces()
{
  // The manager drops the delegate before the reference goes, so no parameter keeps a released
  // pointer.
  mParameterManager.SetAutomationDelegate(nullptr);
  if (mAutomationDelegate) mAutomationDelegate->Release();
  if (mController) mController->Release();
  // Nulling both makes a second call, from Uninitialize and then the destructor, do nothing.
  mAutomationDelegate = nullptr;
  mController = nullptr;
}

AAX_Result AAX_CEffectParameters::Initialize(IACFUnknown* hostContext)
{
  // A repeated Initialize first gives back the interfaces of the previous one.
  ReleaseHostInterfaces();
  // Either interface stays null when the context does not offer it; a null context leaves both
  // null.
  mController = QueryHost<AAX_IController>(hostContext, IID_AAX_IController);
  mAutomationDelegate =
      QueryHost<AAX_IAutomationDelegate>(hostContext, IID_AAX_IAutomationDelegate);
  mParameterManager.SetAutomationDelegate(mAutomationDelegate);
  // EffectInit runs last, with the controller and delegate already in place, and its result is
  // Initialize's.
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
  ReleaseHostInterfaces();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* outCount) const
{
  if (!outCount) return AAX_ERROR_NULL_OBJECT;
  *outCount = mParameterManager.NumParameters();
  return AAX_SUCCESS;
}

// The identifier is the class constant, whether or not the manager holds a parameter with it.
AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(char* outID, int32_t capacity) const
{
  return CopyText(kMasterBypassID, outID, capacity);
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, char* outID,
                                                          int32_t capacity) const
{
  const AAX_IParameter* parameter = mParameterManager.GetParameter(index);
  // An index the manager has no parameter for is reported like an unknown identifier.
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  return CopyText(parameter->Identifier(), outID, capacity);
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID id, int32_t* outIndex) const
{
  if (!outIndex) return AAX_ERROR_NULL_OBJECT;
  const int32_t index = mParameterManager.GetParameterIndex(id);
  // The manager marks an unknown id with a negative index, and *outIndex is then left untouched.
  if (index < 0) return AAX_ERROR_INVALID_PARAMETER_ID;
  *outIndex = index;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, char* outName,
                                                   int32_t capacity) const
{
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  return CopyText(parameter->Name(), outName, capacity);
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id,
                                                            AAX_CBoolean* outAutomatable) const
{
  return ReadParameter(mParameterManager, id, outAutomatable,
                       [](const AAX_IParameter& parameter)
                       { return AAX_CBoolean(parameter.Automatable() ? 1 : 0); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id,
                                                            int32_t* outSteps) const
{
  return ReadParameter(mParameterManager, id, outSteps,
                       [](const AAX_IParameter& parameter)
                       { return parameter.GetNumberOfSteps(); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, int32_t* outType) const
{
  return ReadParameter(mParameterManager, id, outType,
                       [](const AAX_IParameter& parameter)
                       { return int32_t(parameter.GetType()); });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id,
                                                              double* outValue) const
{
  return ReadParameter(mParameterManager, id, outValue,
                       [](const AAX_IParameter& parameter)
                       { return parameter.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id,
                                                                     double* outValue) const
{
  return ReadParameter(mParameterManager, id, outValue,
                       [](const AAX_IParameter& parameter)
                       { return parameter.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id,
                                                              double normalizedValue, char* outText,
                                                              int32_t capacity) const
{
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  // The temporary string lives until CopyText returns, so its c_str stays valid for the copy.
  return CopyText(parameter->GetValueString(normalizedValue).c_str(), outText, capacity);
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id,
                                                              double normalizedValue)
{
  AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  // With a host the request goes through its automation (which answers with an update);
  // without one the value is applied here as the host would.
  if (mAutomationDelegate)
  {
    parameter->SetNormalizedValue(normalizedValue);
    return AAX_SUCCESS;
  }
  // The update source is not known here, so it is given as unspecified.
  return UpdateParameterNormalizedValue(id, normalizedValue, AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id,
                                                                 double normalizedValue,
                                                                 AAX_EUpdateSource)
{
  AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  // The parameter takes the value before GenerateCoefficients, so the coefficients see the new
  // value; the source argument is not used.
  parameter->UpdateNormalizedValue(normalizedValue);
  GenerateCoefficients();
  return AAX_SUCCESS;
}

// One chunk is reported, yet the base chunk calls below reject every index and id; a derived class
// overrides them.
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* outCount) const
{
  if (!outCount) return AAX_ERROR_NULL_OBJECT;
  *outCount = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID* outChunkID) const
{
  // *outChunkID is zeroed before the error, so the caller never reads an unset id.
  if (outChunkID) *outChunkID = 0;
  return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t* outSize) const
{
  if (outSize) *outSize = 0;
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const
{
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*)
{
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*,
                                                     AAX_CBoolean* outIsEqual) const
{
  // The base reports every chunk as equal to the active state.
  if (!outIsEqual) return AAX_ERROR_NULL_OBJECT;
  *outIsEqual = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* outCount) const
{
  if (!outCount) return AAX_ERROR_NULL_OBJECT;
  // A negative counter leaves *outCount as the caller set it.
  if (mChangeCount >= 0) *outCount = mChangeCount;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) const
{
  // A zero size needs no buffer: null data with size 0 succeeds and nothing is written.
  if (size > 0 && !data) return AAX_ERROR_NULL_OBJECT;
  if (size > 0) std::memset(data, 0, size);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TimerWakeup()
{
  return AAX_SUCCESS;
}
