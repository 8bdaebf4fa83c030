#include "IPlugAAX.h"

#include <cstdio>

namespace iplug
{

IPlugAAX::IPlugAAX(const HostInstanceInfo& info, const PluginConfig& config)
  : IPlugAPIBase(config), IPlugProcessor(config)
{
  for (int i = 0; i < NParams(); ++i)
  {
    char id[16];
    std::snprintf(id, sizeof(id), "%i", i + 1);
    mAaxParamIDs.emplace_back(id);
  }
  for (auto& buffer : mInputBuffers) buffer.assign(kMaxBlockFrames, 0.0);
  for (auto& buffer : mOutputBuffers) buffer.assign(kMaxBlockFrames, 0.0);
  mScratchInput.assign(kMaxBlockFrames, 0.0f);
  mScratchOutput.assign(kMaxBlockFrames, 0.0f);
  for (auto& line : mBypassDelay) line.assign(kMaxBypassDelay + 1, 0.0f);
}

IPlugAAX::~IPlugAAX() = default;

// Initial skeleton of the host side; written in full with the AAX layer.
AAX_Result IPlugAAX::EffectInit() { return AAX_SUCCESS; }
AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID, double, AAX_EUpdateSource) { return AAX_SUCCESS; }
AAX_Result IPlugAAX::TimerWakeup() { return AAX_SUCCESS; }
void IPlugAAX::ReportLatency(int samples) { mLatency = samples; }
void IPlugAAX::BeginInformHostOfParamChange(int) {}
void IPlugAAX::InformHostOfParamChange(int, double) {}
void IPlugAAX::EndInformHostOfParamChange(int) {}
void IPlugAAX::OnIdleTimer() {}
void IPlugAAX::RenderHostBlock(RenderInfo*) {}

} // namespace iplug
