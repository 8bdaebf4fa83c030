/*
 * Ties each render record to its instance and posts a rising state number to the host.
 * ResetFieldData stores the instance's address in the private-data field. RenderAudioProc later
 * reads that address back to dispatch each record.
 */
#include "AAX_CIPlugParameters.h"

#include <cstring>

#include "AAX_Assert.h"

namespace iplug
{

AAX_CIPlugParameters::AAX_CIPlugParameters() = default;
AAX_CIPlugParameters::~AAX_CIPlugParameters() = default;

AAX_Result AAX_CIPlugParameters::ResetFieldData(AAX_CFieldIndex field, void* data,
                                                uint32_t iDataSize) const
{
  // A null pointer is accepted only with size 0.
  if (iDataSize > 0 && !data) return AAX_ERROR_NULL_OBJECT;
  if (iDataSize > 0) std::memset(data, 0, iDataSize);
  // Fields other than the private data are only zeroed.
  if (field != kFieldPrivateData) return AAX_SUCCESS;

  AAX_ASSERT(iDataSize == sizeof(AAX_SIPlugPrivateData));
  if (iDataSize >= sizeof(AAX_SIPlugPrivateData))
    static_cast<AAX_SIPlugPrivateData*>(data)->mInstance = const_cast<AAX_CIPlugParameters*>(this);
  return AAX_SUCCESS;
}

// Audio thread.
void AAX_CIPlugParameters::RenderAudioProc(void* const inInstancesBegin[],
                                           const void* inInstancesEnd)
{
  const auto end = static_cast<void* const*>(inInstancesEnd);
  // Records that are null, have no private data or have no instance are skipped, so an empty range
  // does nothing.
  for (void* const* record = inInstancesBegin; record < end; ++record)
  {
    RenderInfo* renderInfo = static_cast<RenderInfo*>(*record);
    if (!renderInfo || !renderInfo->mPrivateData || !renderInfo->mPrivateData->mInstance) continue;
    renderInfo->mPrivateData->mInstance->RenderHostBlock(renderInfo);
  }
}

AAX_Result AAX_CIPlugParameters::GenerateCoefficients()
{
  // The number is incremented before posting, so each call sends a value different from the last
  // one.
  ++mStateNumber;
  if (AAX_IController* controller = Controller())
    return controller->PostPacket(kFieldCurrentStateNumber, &mStateNumber, sizeof(mStateNumber));
  return AAX_SUCCESS;
}

} // namespace iplug
