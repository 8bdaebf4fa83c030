// The transient-shaping engine: three peak followers of the stereo input, the attack/sustain
// gain law, a gain stage at the input rate or oversampled by 2 between half-band filters, the
// output gain and the engage switch. It knows nothing of the plug-in framework: the plug-in
// hands it parameter values and the sample rate, runs its blocks and reports its latency.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "HalfBandFir.h"

// A linear range map: mOutput = (mInput - mInMin) / (mInMax - mInMin) x (mOutMax - mOutMin)
// + mOutMin. Written by the setting's setter; the block processing reads only mOutput.
struct RangeMap
{
  std::atomic<double> mInput{0.0};
  std::atomic<double> mInMin{0.0};
  std::atomic<double> mInMax{0.0};
  std::atomic<double> mOutMin{0.0};
  std::atomic<double> mOutMax{0.0};
  std::atomic<double> mOutput{0.0};
};

// The oversampling factor and the latency it adds, which change together as one pair. The
// audio thread takes the factor from it, the latency check at the end of a block
// (GetLatency) the latency: read as one pair, the latency reported always belongs to the
// factor in force when it is read, never 0 while the filters delay the samples or 64 while
// they do not.
struct OversampleSetting
{
  int32_t mOversampleFactor;  // sub-samples per input sample: 0 (input rate) or 2
  int32_t mOversampleLatency; // input-rate samples the oversampled path adds: 0 or 64
};

// An OversampleSetting published as one 64-bit atomic word, stored and loaded whole, so that
// no reader combines the factor of one change with the latency of another. Its loads and
// stores are single instructions with every compiler (a std::atomic of the struct itself
// becomes calls into libatomic with clang). Any thread; no allocation, no lock.
class AtomicOversampleSetting
{
public:
  explicit AtomicOversampleSetting(OversampleSetting initial) : mWord(Pack(initial)) {}

  void Store(OversampleSetting setting, std::memory_order order = std::memory_order_seq_cst)
  {
    mWord.store(Pack(setting), order);
  }
  OversampleSetting Load(std::memory_order order = std::memory_order_seq_cst) const
  {
    return Unpack(mWord.load(order));
  }

private:
  static uint64_t Pack(OversampleSetting setting)
  {
    uint64_t word;
    std::memcpy(&word, &setting, sizeof word);
    return word;
  }
  static OversampleSetting Unpack(uint64_t word)
  {
    OversampleSetting setting;
    std::memcpy(&setting, &word, sizeof setting);
    return setting;
  }
  static_assert(sizeof(OversampleSetting) == sizeof(uint64_t), "the pair fills the word");

  std::atomic<uint64_t> mWord;
};

class VUNOEngine
{
public:
  // First values: shaping gain 0, offsets +1e-15, filters cleared, followers at rest. What the
  // block processing reads of the settings is already what the parameters' defaults give
  // (attack and sustain amounts 0, unity output gain, engaged, oversampling off); the range
  // maps' input and bounds stay 0 until SetAttack and SetSustain run (the plug-in hands every
  // default over once it has defined its parameters).
  VUNOEngine();

  // Settings, from the parameters' own values. Any parameter thread; no allocation, no lock.
  void SetAttack(double dB);          // "Attack": -15..15 dB onto -100..100
  void SetSustain(double dB);         // "Sustain": mapped the same way
  void SetOutput(double dB);          // "Output": 10^(dB/20)
  void SetEngaged(double value);      // "Bypass": 1 processes, 0 passes; others change nothing
  void SetOversampling(double value); // "Oversampling": 1 on, 0 off; others change nothing

  // Audio thread; no allocation, no lock, no system call. Shapes nFrames stereo frames at
  // sampleRate Hz. inputs and outputs hold two channel pointers each, nFrames long; an output
  // channel may be the input channel of the same side. nFrames <= 0 touches no sample.
  void Process(const double* const* inputs, double* const* outputs, int nFrames, double sampleRate);

  // Clears the four filters of the oversampled stage; nothing else. Audio thread, or the host
  // thread while no block runs. The stage also clears them itself when it goes from the
  // input rate back to the doubled rate.
  void Reset();

  // The latency the engine asks the host for now: 64 while oversampling is on and the
  // processing engaged, else 0. Any thread.
  int32_t GetLatency() const;

private:
  friend class VUNOEngineInspector; // the tests read and seed the private state through it

  // Per chunk of frames, in this order: the offset inputs and the followers; the steps that
  // read the settings (gain law, gain stage, engage switch, output gain); the filters of the
  // oversampled stage for the chunk's sub-samples; the outputs.
  void FollowEnvelopes(const double* inL, const double* inR, int first, int frames);
  void ApplySettings(int frames);
  // One frame's gain stage: switches between the input rate and the oversampled stage by the
  // factor and queues the frame's sub-samples; gives the factor as last read.
  int32_t QueueGainStage(int frame);
  void QueueSubSample(int frame, int subSample);
  void RunFilters();
  void WriteChunk(const double* inL, const double* inR, double* outL, double* outR, int first,
                  int frames);
  void UpdateCoefficients(double sampleRate);

  // Settings: written by the setters on any parameter thread, read by the audio thread.
  std::atomic<double> mOutputGain{1.0}; // linear, 10^(dB/20) of "Output"
  std::atomic<int32_t> mEngaged{1};     // 1: output the processed signal; 0: the input
  AtomicOversampleSetting mOversample{OversampleSetting{0, 0}};
  RangeMap mAttackMap;  // "Attack" -15..15 dB onto -100..100
  RangeMap mSustainMap; // "Sustain", mapped the same way

  // Envelope followers (audio thread only): coefficients B = -e^(-k/fs), A = 1 - e^(-k/fs)
  // for k = 30 (medium), 1250 (fast), 3 (slow) per second, computed when the rate changes.
  double mEnvMediumB, mEnvMediumA;
  double mEnvFastB, mEnvFastA;
  double mEnvSlowB, mEnvSlowA;
  double mDetectorInput;                                // larger magnitude of the two offset inputs
  double mEnvMediumRoot, mEnvFastRoot, mEnvSlowRoot;    // square roots of the states
  double mEnvMediumState, mEnvFastState, mEnvSlowState; // follower states; 0 is at rest

  // Gain and anti-denormal offset (audio thread only).
  double mShapingGain;                 // the attack/sustain gain of this sample
  double mOffsetInputL, mOffsetInputR; // inputs plus the anti-denormal offset
  double mDenormalOffset;              // +-1e-15, sign flipped before every sample

  // Filters of the oversampled stage (audio thread only).
  HalfBandFir mUpsamplerL, mUpsamplerR;     // interpolating, after zero stuffing
  HalfBandFir mDownsamplerL, mDownsamplerR; // decimating

  // Working samples (audio thread only), as the latest chunk left them. The stage's working
  // sample is the last sub-sample out of the decimating filters (at twice the sample rate)
  // when the chunk had any, else the offset input of its last frame (at the input rate).
  double mOversampledL, mOversampledR; // the stage's working sample
  double mDecimatedL, mDecimatedR;     // sub-sample 0's result of the latest oversampled frame
  double mShapedL, mShapedR;           // the latest frame's, offset still in, before the gain

  // Whether the latest frame ran the gain stage at the input rate, and whether the filters
  // have taken a sample since they were last cleared (audio thread only).
  bool mStageAtInputRate = true;
  bool mFiltersHoldAudio = false;

  // The rate the follower coefficients were computed for (NaN: not yet).
  double mCoefficientRate;

  // One chunk of frames between the passes (audio thread only).
  static constexpr int kChunkFrames = 256;
  static constexpr int kMaxQueuedCalls = 2 * kChunkFrames;
  struct ChunkFrame
  {
    double mOffsetInput[2]; // left and right input plus the frame's offset
    double mOffset;         // the frame's anti-denormal offset
    double mGain;           // its shaping gain
    double mOutputGain[2];  // the output gain as read for the left and the right sample
    double mDecimated[2];   // sub-sample 0's result, once the filters have run
    int32_t mLastFactor;    // the oversampling factor as last read in the frame
    int32_t mEngaged;       // the engage switch as read in the frame
    bool mHasSubSample;     // the frame went through the filters
  };
  ChunkFrame mChunk[kChunkFrames];
  struct ChunkFollowers
  {
    double mMedium[kChunkFrames]; // follower states after each frame
    double mFast[kChunkFrames];
    double mSlow[kChunkFrames];
  };
  ChunkFollowers mFollowers;
  // Sub-samples waiting for the filters, in the order the stage takes them.
  struct QueuedCall
  {
    int mFrame;  // its frame in the chunk
    bool mFirst; // sub-sample 0, whose decimated result the frame keeps
  };
  alignas(16) double mQueuedSamples[2 * kMaxQueuedCalls]; // left, right of each queued call
  QueuedCall mQueued[kMaxQueuedCalls];
  int mQueuedCalls = 0;
};
