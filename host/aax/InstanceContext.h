// The host's side of one plug-in instance: the object handed to
// AAX_IEffectParameters::Initialize. It answers AAX_IController (sample rate, the chosen
// component's stem formats, the latency report, packets for the render record's data-in
// ports) and AAX_IAutomationDelegate (register, touch, set request, release; a set request is
// granted at once by calling the attached instance's UpdateParameterNormalizedValue, as the
// host's automation would), and keeps what the instance told it: the latency reports, the
// automation calls and, when asked to, every posted packet.
//
// Owned by the host's Instance (or a test); Release never deletes. Threads: SetSignalLatency
// comes from the audio thread and records without allocating or locking; packets may be posted
// from any thread; the automation calls come from host threads; the records may be read from
// any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "Description.h"

namespace vunohost
{

// One call into the automation delegate.
struct AutomationRecord
{
  enum Kind
  {
    kRegister,
    kUnregister,
    kTouch,
    kSetRequest,
    kCurrentValue,
    kRelease
  };
  Kind mKind;
  std::string mID;
  double mValue = 0.0; // kSetRequest and kCurrentValue: the normalised value

  bool operator==(const AutomationRecord& other) const
  {
    return mKind == other.mKind && mID == other.mID && mValue == other.mValue;
  }
};

// "touch 1", "set 1 0.5", "release 1", ...; a list as "[touch 1, release 1]".
std::string ToString(const AutomationRecord& record);
std::string ToString(const std::vector<AutomationRecord>& records);

// One packet posted through AAX_IController::PostPacket to a data-in port.
struct PostedPacket
{
  AAX_CFieldIndex mField;
  std::vector<uint8_t> mData;
};

class InstanceContext final : public IACFUnknown
{
public:
  InstanceContext(AAX_CSampleRate sampleRate, const ComponentDescription& component);
  ~InstanceContext() override;

  InstanceContext(const InstanceContext&) = delete;
  InstanceContext& operator=(const InstanceContext&) = delete;

  // The instance whose UpdateParameterNormalizedValue grants set requests (null: requests are
  // recorded, not granted). Host thread.
  void Attach(AAX_IEffectParameters* effect) { mEffect = effect; }
  // false: QueryInterface withholds AAX_IAutomationDelegate, as a host without automation
  // does. Before Initialize.
  void OfferAutomationDelegate(bool offer) { mOfferAutomation = offer; }
  // true: every packet accepted from now on is kept for Packets(), not only the newest of
  // each port. Any thread.
  void KeepPackets(bool keep);

  // The latency the instance reported last, and every report in order (the first
  // kMaxLatencyReports of them). Any thread.
  int32_t Latency() const { return mLatency.load(); }
  std::vector<int32_t> LatencyReports() const;
  static constexpr int kMaxLatencyReports = 1024;

  // Copies the newest packet posted to a data-in port into `destination` (the port's packet
  // size); false when none was posted yet. Called before every render call.
  bool LatestPacket(AAX_CFieldIndex field, void* destination, uint32_t size) const;

  // Every automation call, in order; and only the touch, set-request and release calls.
  std::vector<AutomationRecord> AutomationRecords() const;
  std::vector<AutomationRecord> Gestures() const;
  // The packets posted since KeepPackets(true), in order.
  std::vector<PostedPacket> Packets() const;
  // Forgets the latency reports, automation calls and kept packets (not the latency reported
  // last, nor the newest packets). Host thread, while the instance does not render.
  void ClearRecords();

  // IACFUnknown: answers AAX_IController and AAX_IAutomationDelegate.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }
  int References() const { return mReferences.load(); }

private:
  class Controller final : public AAX_IController
  {
  public:
    explicit Controller(InstanceContext& owner) : mOwner(owner) {}
    ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
    acfUInt32 AddRef() override { return mOwner.AddRef(); }
    acfUInt32 Release() override { return mOwner.Release(); }
    AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const override;
    AAX_Result SetSignalLatency(int32_t samples) override;
    AAX_Result GetSignalLatency(int32_t* outSamples) const override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override;

  private:
    InstanceContext& mOwner;
  };

  class Automation final : public AAX_IAutomationDelegate
  {
  public:
    explicit Automation(InstanceContext& owner) : mOwner(owner) {}
    ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
    acfUInt32 AddRef() override { return mOwner.AddRef(); }
    acfUInt32 Release() override { return mOwner.Release(); }
    AAX_Result RegisterParameter(AAX_CParamID id) override;
    AAX_Result UnregisterParameter(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) override;
    AAX_Result PostCurrentValue(AAX_CParamID id, double normalizedValue) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;

  private:
    InstanceContext& mOwner;
  };

  struct Port
  {
    AAX_CFieldIndex mField;
    std::vector<uint8_t> mPacket; // the newest packet, the port's size
    bool mPosted = false;
  };

  AAX_Result Record(AutomationRecord::Kind kind, AAX_CParamID id, double value = 0.0);

  Controller mController{*this};
  Automation mAutomation{*this};
  std::atomic<int> mReferences{0};
  const AAX_CSampleRate mSampleRate;
  const int32_t mInputFormat;
  const int32_t mOutputFormat;
  AAX_IEffectParameters* mEffect = nullptr;
  bool mOfferAutomation = true;

  std::atomic<int32_t> mLatency{0};
  std::array<int32_t, kMaxLatencyReports> mLatencyReports{};
  std::atomic<int> mLatencyReportCount{0};

  mutable std::mutex mPortsLock;
  std::vector<Port> mPorts;
  bool mKeepPackets = false;
  std::vector<PostedPacket> mPackets; // while mKeepPackets

  mutable std::mutex mAutomationLock;
  std::vector<AutomationRecord> mAutomationRecords;
};

} // namespace vunohost
