#include "IPlugProcessor.h"

#include <cstring>

namespace iplug
{

namespace
{
// Largest channel count on either side of "in-out in-out ..." (each side a count).
void MaxChannels(const char* spec, int& maxIn, int& maxOut)
{
  maxIn = maxOut = 0;
  const char* p = spec ? spec : "";
  while (*p)
  {
    while (*p == ' ') ++p;
    if (!*p) break;
    int in = 0, out = 0;
    while (*p >= '0' && *p <= '9') in = in * 10 + (*p++ - '0');
    if (*p == '-') ++p;
    while (*p >= '0' && *p <= '9') out = out * 10 + (*p++ - '0');
    while (*p && *p != ' ') ++p;
    if (in > maxIn) maxIn = in;
    if (out > maxOut) maxOut = out;
  }
}
} // namespace

IPlugProcessor::IPlugProcessor(const PluginConfig& config) : mLatency(config.mLatency)
{
  MaxChannels(config.mChannelIOSpec, mMaxInputChannels, mMaxOutputChannels);
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessAudioBlock(sample** inputs, sample** outputs, int nFrames)
{
  // The default passes the input through.
  for (int c = 0; c < 2; ++c)
    if (outputs[c] != inputs[c] && nFrames > 0)
      std::memmove(outputs[c], inputs[c], sizeof(sample) * static_cast<size_t>(nFrames));
}

} // namespace iplug
