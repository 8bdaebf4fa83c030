#include "IPlugAAX.h"

namespace iplug
{

// Initial skeleton of the chunk protocol; written in full with the stored state.
AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const { return AAX_SUCCESS; }
AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID, uint32_t*) const { return AAX_SUCCESS; }
AAX_Result IPlugAAX::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const { return AAX_SUCCESS; }
AAX_Result IPlugAAX::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) { return AAX_SUCCESS; }
AAX_Result IPlugAAX::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean*) const { return AAX_SUCCESS; }
void IPlugAAX::OnStateRestored() {}

} // namespace iplug
