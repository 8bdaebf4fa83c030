// Host side of an effect instance: what the host tells the plug-in about its context, and how
// the plug-in reports back. Implemented by the host; the plug-in obtains it from the object
// the host passes to AAX_IEffectParameters::Initialize (QueryInterface with IID_AAX_IController).
#pragma once

#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IController{0x4141585F'43544C52ull};

class AAX_IController : public IACFUnknown
{
public:
  virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const = 0;
  // Called from the audio thread when the latency changes: must not block.
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
  virtual AAX_Result GetSignalLatency(int32_t* outSamples) const = 0;
  // Posts a packet to a data-in port of every render record of this instance.
  virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
};
