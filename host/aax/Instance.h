// One plug-in instance as the host runs it: created through the effect's procedure 0,
// initialised with the host's context, given a render record of the chosen component, driven
// by host automation, state chunks, render calls and the periodic timer wake-up, and released
// when it goes. Main thread, but for Render, which is the host's audio thread (the stand-in
// host calls it from its main thread between the other calls).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AAX_IEffectParameters.h"
#include "InstanceContext.h"
#include "Module.h"
#include "RenderRecord.h"

namespace vunohost
{

// A host parameter as the host sees it: identifier, name, normalised default and the host's
// display texts. The range is read from the displays of normalised 0 and 1 when both start
// with a number; a parameter without one is set with normalised values. A parameter whose two
// ends show whole numbers ("0" and "1", not "-15.00 dB") takes whole numbers only, and so does
// the master bypass (0 or 1).
struct HostParameter
{
  std::string mID;
  std::string mName;
  double mDefault = 0.0;      // normalised
  std::string mDisplayAtZero; // display of normalised 0
  std::string mDisplayAtOne;  // display of normalised 1
  std::string mDisplayOfDefault;
  bool mHasRange = false;
  double mMinimum = 0.0; // value at normalised 0, in the parameter's own unit
  double mMaximum = 1.0; // value at normalised 1
  bool mWholeNumbers = false;

  // Throws UsageError when `value` (in the parameter's own unit) lies outside the range, or is
  // not a whole number for a parameter of whole numbers; the message shows the value as
  // `given` writes it.
  void CheckValue(double value, const std::string& given) const;
  // The normalised value of `value` over the range, linearly, limited to 0 to 1.
  double Normalize(double value) const;
  // The value in the parameter's own unit of a normalised value.
  double Denormalize(double normalized) const;
};

class Instance
{
public:
  static constexpr int kMaxBlockFrames = 8192;

  // Creates, AddRefs and initialises an instance of the module's first effect for the
  // component at componentIndex, and lays out its render record. Throws HostError.
  Instance(std::shared_ptr<Module> module, size_t componentIndex, AAX_CSampleRate sampleRate);
  // Uninitialize and Release.
  ~Instance();

  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  const ComponentDescription& Component() const;
  AAX_CSampleRate SampleRate() const { return mSampleRate; }
  int Channels() const { return mRecord->InputChannels(); }
  AAX_IEffectParameters& Effect() { return *mEffect; }
  InstanceContext& Context() { return mContext; }

  // Every host parameter in the instance's order, the master bypass included.
  const std::vector<HostParameter>& Parameters() const { return mParameters; }
  // The parameter whose name matches (case and spaces or dashes aside), or null.
  const HostParameter* FindParameter(const std::string& name) const;
  // The master bypass parameter's identifier, empty when the instance has none.
  const std::string& MasterBypassID() const { return mMasterBypassID; }
  // The host's display of a normalised value of a parameter.
  std::string DisplayText(const std::string& id, double normalized) const;
  double NormalizedValue(const std::string& id) const;

  // Host automation: the value reaches the instance through UpdateParameterNormalizedValue.
  // Throws HostError when the instance refuses it.
  void Automate(const std::string& id, double normalized);

  // The state chunk (GetChunk of chunk 0), exactly as the instance gives it; and SetChunk of
  // the given bytes. Throw HostError on a refusal.
  std::vector<uint8_t> SaveState() const;
  void LoadState(const std::vector<uint8_t>& bytes);

  // One render call of 0..kMaxBlockFrames frames over Channels() channels.
  void Render(const float* const* inputs, float* const* outputs, int frames);
  int32_t Latency() const { return mContext.Latency(); }

  // The periodic call on the main thread (TimerWakeup).
  void Idle();

private:
  void ReadParameters();
  // A chunk record with room for `size` data bytes and guard bytes behind them.
  struct ChunkStorage;
  ChunkStorage NewChunk(AAX_CTypeID chunkID, uint32_t size) const;
  AAX_CTypeID ChunkID() const;

  std::shared_ptr<Module> mModule;
  size_t mComponentIndex;
  AAX_CSampleRate mSampleRate;
  InstanceContext mContext;
  AAX_IEffectParameters* mEffect = nullptr;
  bool mInitialized = false;
  std::unique_ptr<RenderRecord> mRecord;
  std::vector<HostParameter> mParameters;
  std::string mMasterBypassID;
};

} // namespace vunohost
