// VUNO, the transient shaper: the plug-in class. Its engine state lives here as plain
// members (the settings as atomics, since parameter threads write them while the audio thread
// reads them); the engine's methods are in engine/, the shell's in plugin/.
#pragma once

#include <atomic>
#include <cstdint>

#include "HalfBandFir.h"
#include "Win32.h"
#include "IPlugAAX.h"
#include "VUNOParameters.h"

// A linear range map: mOutput = (mInput - mInMin) / (mInMax - mInMin) x (mOutMax - mOutMin)
// + mOutMin. Written by the parameter hook; the block processing reads only mOutput.
struct RangeMap
{
  std::atomic<double> mInput{0.0};
  std::atomic<double> mInMin{0.0};
  std::atomic<double> mInMax{0.0};
  std::atomic<double> mOutMin{0.0};
  std::atomic<double> mOutMax{0.0};
  std::atomic<double> mOutput{0.0};
};

// The oversampling factor and the latency it adds, published together so that the audio
// thread never pairs the factor of one change with the latency of another.
struct OversampleSetting
{
  int32_t mOversampleFactor;  // sub-samples per input sample: 0 (input rate) or 2
  int32_t mOversampleLatency; // input-rate samples the oversampled path adds: 0 or 64
};

class VUNO final : public iplug::IPlugAAX
{
public:
  // Host thread, inside the instance factory's lock; allocates (framework part).
  explicit VUNO(const iplug::HostInstanceInfo& info);
  ~VUNO() override;

  // Any parameter thread: turns parameter paramIdx's current value into engine settings.
  void OnParamValueChanged(int paramIdx) override;

  // Audio thread: shapes one block. inputs/outputs: two channel pointers each, nFrames long.
  void ProcessAudioBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  // Clears the oversampled stage's filters. Audio thread (block growth) or host thread (init).
  void ResetProcessing() override;

  // The stored state: editor geometry, then the parameter values. Host thread.
  bool SerializePluginState(iplug::StateBuffer& chunk) const override;
  int UnserializePluginState(const iplug::StateBuffer& chunk, int startPos) override;

  // Settings: written by OnParamValueChanged on any parameter thread, read by the audio thread.
  std::atomic<double> mOutputGain{1.0};        // linear, 10^(dB/20) of "Output"
  std::atomic<int32_t> mEngaged{1};            // 1: output the processed signal; 0: the input
  std::atomic<OversampleSetting> mOversample{OversampleSetting{0, 0}};
  RangeMap mAttackMap;                         // "Attack" -15..15 dB onto -100..100
  RangeMap mSustainMap;                        // "Sustain", mapped the same way

  // Envelope followers (audio thread only): coefficients B = -e^(-k/fs), A = 1 - e^(-k/fs)
  // for k = 30 (medium), 1250 (fast), 3 (slow) per second, recomputed every sample.
  double mEnvMediumB, mEnvMediumA;
  double mEnvFastB, mEnvFastA;
  double mEnvSlowB, mEnvSlowA;
  double mDetectorInput;                        // larger magnitude of the two offset inputs
  double mEnvMediumRoot, mEnvFastRoot, mEnvSlowRoot; // square roots of the states
  double mEnvMediumState, mEnvFastState, mEnvSlowState; // follower states; 0 is at rest

  // Gain and anti-denormal offset (audio thread only).
  double mShapingGain;                          // the attack/sustain gain of this sample
  double mOffsetInputL, mOffsetInputR;          // inputs plus the anti-denormal offset
  double mDenormalOffset;                       // +-1e-15, sign flipped before every sample

  // Filters of the oversampled stage (audio thread only).
  HalfBandFir mUpsamplerL, mUpsamplerR;         // interpolating, after zero stuffing
  HalfBandFir mDownsamplerL, mDownsamplerR;     // decimating

  // Working samples (audio thread only), written in each sample before they are read.
  double mOversampledL, mOversampledR;          // at twice the sample rate
  double mDecimatedL, mDecimatedR;              // sub-sample 0's decimated result
  double mShapedL, mShapedR;                    // before the offset is removed and gain applied
};

// The instance factory: constructs one VUNO under the process-wide factory lock. Host thread.
VUNO* CreatePluginInstance(const iplug::HostInstanceInfo& info);

// The module's own handle, recorded by DllMain; the editor loads its resources through it.
extern HINSTANCE gModuleHandle;
