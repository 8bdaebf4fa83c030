#include "AAX_CIPlugParameters.h"

#include <cstring>

namespace iplug
{

// Initial skeleton; the full behaviour is written with the AAX layer.
AAX_CIPlugParameters::AAX_CIPlugParameters() = default;
AAX_CIPlugParameters::~AAX_CIPlugParameters() = default;

AAX_Result AAX_CIPlugParameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const
{
  return AAX_SUCCESS;
}

void AAX_CIPlugParameters::RenderAudioProc(RenderInfo* const inInstancesBegin[], const void* inInstancesEnd) {}

AAX_Result AAX_CIPlugParameters::GenerateCoefficients() { return AAX_SUCCESS; }

} // namespace iplug
