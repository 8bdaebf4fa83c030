// An in-process AAX host context for tests: the object a host passes to
// AAX_IEffectParameters::Initialize. It answers QueryInterface for AAX_IController and
// AAX_IAutomationDelegate (each can be withheld), gives a configurable sample rate and stem
// formats, and records what the instance tells it: latency reports, automation calls (touch,
// set request, release, ...) and posted packets. Like a host, it answers a set request by
// calling the attached instance's UpdateParameterNormalizedValue at once.
//
// The object is owned by the test; Release never deletes it. References() shows whether the
// instance gave back every reference it took.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"

namespace vunotest
{

// One call into the automation delegate.
struct AutomationCall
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
  double mValue = 0.0; // the normalised value of kSetRequest and kCurrentValue

  bool operator==(const AutomationCall& other) const
  {
    return mKind == other.mKind && mID == other.mID && mValue == other.mValue;
  }
};

// "touch 1", "set 1 0.5", "release 1", ...: for readable failures.
std::string ToString(const AutomationCall& call);
std::string ToString(const std::vector<AutomationCall>& calls);

// One packet posted through AAX_IController::PostPacket.
struct PostedPacket
{
  AAX_CFieldIndex mField;
  std::vector<uint8_t> mData;
};

class TestHostContext final : public IACFUnknown
{
public:
  TestHostContext();
  ~TestHostContext() override;

  TestHostContext(const TestHostContext&) = delete;
  TestHostContext& operator=(const TestHostContext&) = delete;

  // Configuration, before Initialize.
  void SetSampleRate(AAX_CSampleRate rate) { mSampleRate = rate; }
  void SetStemFormats(AAX_EStemFormat input, AAX_EStemFormat output);
  void OfferController(bool offer) { mOfferController = offer; }
  void OfferAutomationDelegate(bool offer) { mOfferAutomation = offer; }
  // The instance whose UpdateParameterNormalizedValue answers set requests (null: none).
  void Attach(AAX_IEffectParameters* effect) { mEffect = effect; }
  // false: set requests are recorded but not answered.
  void AnswerSetRequests(bool answer) { mAnswerSetRequests = answer; }

  // Records.
  std::vector<int32_t> LatencyReports() const; // SetSignalLatency arguments, in order
  const std::vector<AutomationCall>& AutomationCalls() const { return mAutomationCalls; }
  // Only the touch, set-request and release calls, in order.
  std::vector<AutomationCall> Gestures() const;
  const std::vector<PostedPacket>& Packets() const { return mPackets; }
  void ClearRecords();

  // References the instance holds on this context and its two interfaces.
  int32_t References() const { return mReferences.load(); }

  // IACFUnknown. QueryInterface adds a reference, as COM does.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }

  // Room for this many latency reports; SetSignalLatency is called on the audio thread and
  // records without allocating.
  static constexpr int kMaxLatencyReports = 256;

private:
  class Controller final : public AAX_IController
  {
  public:
    explicit Controller(TestHostContext& owner) : mOwner(owner) {}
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
    TestHostContext& mOwner;
  };

  class Automation final : public AAX_IAutomationDelegate
  {
  public:
    explicit Automation(TestHostContext& owner) : mOwner(owner) {}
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
    TestHostContext& mOwner;
  };

  void Record(AutomationCall::Kind kind, AAX_CParamID id, double value = 0.0);

  Controller mController{*this};
  Automation mAutomation{*this};
  std::atomic<int32_t> mReferences{0};

  AAX_CSampleRate mSampleRate = 44100.0f;
  AAX_EStemFormat mInputFormat = AAX_eStemFormat_Stereo;
  AAX_EStemFormat mOutputFormat = AAX_eStemFormat_Stereo;
  bool mOfferController = true;
  bool mOfferAutomation = true;
  bool mAnswerSetRequests = true;
  AAX_IEffectParameters* mEffect = nullptr;

  std::array<int32_t, kMaxLatencyReports> mLatencies{};
  std::atomic<int> mLatencyCount{0};
  std::vector<AutomationCall> mAutomationCalls;
  std::vector<PostedPacket> mPackets;
};

} // namespace vunotest
