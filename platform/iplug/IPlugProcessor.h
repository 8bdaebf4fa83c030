// The audio-processor base: sample rate, block size, latency, channel counts, and the
// block-processing and reset operations that a plug-in overrides.
#pragma once

#include "IPlugStructs.h"

namespace iplug
{

using sample = double;

class IPlugProcessor
{
public:
  explicit IPlugProcessor(const PluginConfig& config);
  virtual ~IPlugProcessor();

  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Audio thread. inputs and outputs hold two channel pointers each, every channel nFrames
  // samples long; an output channel may be the same buffer as the input of its side.
  virtual void ProcessAudioBlock(sample** inputs, sample** outputs, int nFrames);
  // Clears the processing state. Audio thread (on block growth) or host thread (initialisation).
  virtual void ResetProcessing() {}
  // Tells the host a new latency in samples and stores it. Audio thread; must not allocate.
  virtual void ReportLatency(int samples) { mLatency = samples; }

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  int MaxNChannels(bool input) const { return input ? mMaxInputChannels : mMaxOutputChannels; }

protected:
  double mSampleRate = 48000.0; // Hz; the host's rate once initialised
  int mBlockSize = 512;         // longest block so far (frames)
  int mLatency = 0;             // samples last reported to the host
  int mMaxInputChannels = 0;    // largest channel configuration of the channel text
  int mMaxOutputChannels = 0;
};

} // namespace iplug
