// The framework's AAX effect-parameters base: the private data of the render record, the
// native render procedure, and the state-number packet. What the AAX host holds.
#pragma once

#include <cstdint>

#include "AAX_CEffectParameters.h"
#include "IPlugAAX_RenderInfo.h"

namespace iplug
{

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
  // in [begin, end), a RenderInfo whose private data names an instance, hands it to
  // RenderHostBlock. It has the host's own procedure type (AAX_CProcessProc), so that the
  // host's call through that type is a call of the function as it is defined.
  static void RenderAudioProc(void* const inInstancesBegin[], const void* inInstancesEnd);

  // Advances the state number and posts it to slot 25's data-in port through the controller
  // (after every granted parameter update). Host thread.
  AAX_Result GenerateCoefficients() override;

protected:
  // One render call of this instance. Audio thread; no allocation, no lock.
  virtual void RenderHostBlock(RenderInfo* renderInfo) = 0;

  int64_t mStateNumber = 0;
};

} // namespace iplug
