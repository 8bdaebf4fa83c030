#include "IPlugAAX.h"

#include <cstring>

namespace iplug
{

namespace
{
// Bytes of a whole state chunk before the first parameter value (the editor geometry), and
// per parameter value.
constexpr int kGeometryBytes = 12;
constexpr int kParamValueBytes = 8;
} // namespace

// Host thread; no allocation. The one chunk is the state under the plug-in's unique ID.
AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const
{
  if (!outChunkID) return AAX_ERROR_NULL_OBJECT;
  if (index != 0)
  {
    *outChunkID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *outChunkID = AAX_CTypeID(GetUniqueID());
  return AAX_SUCCESS;
}

// Host thread; allocates the state buffer.
AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const
{
  if (!outSize) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != AAX_CTypeID(GetUniqueID()))
  {
    *outSize = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  StateBuffer state;
  SerializePluginState(state);
  *outSize = uint32_t(state.Size());
  return AAX_SUCCESS;
}

// Host thread; allocates the state buffer. The state is serialised once and exactly the bytes
// written are copied, so fData never receives more than fSize says; the host sizes the record
// from GetChunkSize, which serialises the same state.
AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const
{
  if (!outChunk) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != AAX_CTypeID(GetUniqueID())) return AAX_ERROR_INVALID_CHUNK_ID;
  StateBuffer state;
  SerializePluginState(state);
  outChunk->fSize = state.Size();
  if (state.Size() > 0) std::memcpy(outChunk->fData, state.GetData(), size_t(state.Size()));
  return AAX_SUCCESS;
}

// Host thread; allocates the state buffer. The host's record holds fSize bytes of data. A
// negative size, or one the buffer cannot take, is refused before anything changes.
AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
{
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != AAX_CTypeID(GetUniqueID())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk->fSize < 0) return AAX_ERROR_INVALID_ARGUMENT;
  StateBuffer state;
  if (!state.Resize(chunk->fSize)) return AAX_ERROR_INVALID_ARGUMENT;
  if (chunk->fSize > 0) std::memcpy(state.GetData(), chunk->fData, size_t(chunk->fSize));

  UnserializePluginState(state, 0);

  // Before the host has initialised the effect no host parameter exists yet; the lookup then
  // fails and is ignored, as is every other result here.
  for (int i = 0; i < NParams(); ++i)
    SetParameterNormalizedValue(GetAAXParamID(i), GetParam(i)->GetNormalized());

  OnStateRestored();
  ++mChangeCount;
  return AAX_SUCCESS;
}

// Host thread; no allocation. A chunk of another ID counts as equal. Of this plug-in's chunks,
// one shorter than the geometry and every parameter value is not read and counts as not equal.
AAX_Result IPlugAAX::CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                        AAX_CBoolean* outIsEqual) const
{
  if (!chunk || !outIsEqual) return AAX_ERROR_NULL_OBJECT;
  if (chunk->fChunkID != AAX_CTypeID(GetUniqueID()))
  {
    *outIsEqual = 1;
    return AAX_SUCCESS;
  }
  const int64_t wholeChunkBytes = kGeometryBytes + int64_t(kParamValueBytes) * NParams();
  if (chunk->fSize < wholeChunkBytes)
  {
    *outIsEqual = 0;
    return AAX_SUCCESS;
  }
  *outIsEqual = CompareStoredParams(chunk->fData + kGeometryBytes, 0) ? 1 : 0;
  return AAX_SUCCESS;
}

// Host thread. Every parameter's normalised value to the open editor's controls.
void IPlugAAX::OnStateRestored()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

} // namespace iplug
