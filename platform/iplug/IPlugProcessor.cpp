#include "IPlugProcessor.h"

#include <cstring>
#include <vector>

#include "IPlugChannelLayouts.h"

namespace iplug
{

IPlugProcessor::IPlugProcessor(const PluginConfig& config) : mLatency(config.mLatency)
{
  // Set up for the largest configuration of the channel text.
  std::vector<IOConfig> configs;
  int maxInputBuses = 0, maxOutputBuses = 0;
  ParseChannelLayouts(config.mChannelIOSpec, configs, mMaxInputChannels, mMaxOutputChannels,
                      maxInputBuses, maxOutputBuses);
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
