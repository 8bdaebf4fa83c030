/*
 * Implements the test host context: text forms of the recorded automation calls, QueryInterface
 * for the context and its two nested faces, and the records of what the instance reports.
 * Controller and Automation keep a reference to their owner and forward QueryInterface, AddRef and
 * Release to it, so all three faces share one reference count and one set of records. Latency
 * reports go into a fixed array indexed by an atomic counter, while automation calls and packets
 * go into vectors. A set request is recorded first and then, when answering is on and an effect is
 * attached, handed straight back to that effect.
 */
#include "TestHostContext.h"

#include <algorithm>
#include <cstdio>

namespace vunotest
{

std::string ToString(const AutomationCall& call)
{
  // Indexed by mKind, so the order must match the Kind enum: kRegister is 0 and gives "register",
  // and kRelease is 5 and gives "release". A new kind needs its name in the same position.
  static const char* const kNames[] = {"register", "unregister", "touch",
                                       "set",      "current",    "release"};
  std::string text = std::string(kNames[call.mKind]) + " " + call.mID;
  if (call.mKind == AutomationCall::kSetRequest || call.mKind == AutomationCall::kCurrentValue)
  {
    char value[32];
    // %.17g prints enough digits to round-trip a double, so 0.1 shows as " 0.10000000000000001"
    // and values that differ only in the last bit print differently in a failure message.
    std::snprintf(value, sizeof(value), " %.17g", call.mValue);
    text += value;
  }
  return text;
}

std::string ToString(const std::vector<AutomationCall>& calls)
{
  std::string text;
  // The separator goes in only once text is non-empty, so two calls give "[a, b]" and none gives
  // "[]".
  for (const AutomationCall& call : calls) text += (text.empty() ? "" : ", ") + ToString(call);
  return "[" + text + "]";
}

TestHostContext::TestHostContext() = default;
TestHostContext::~TestHostContext() = default;

void TestHostContext::SetStemFormats(AAX_EStemFormat input, AAX_EStemFormat output)
{
  mInputFormat = input;
  mOutputFormat = output;
}

std::vector<int32_t> TestHostContext::LatencyReports() const
{
  // The counter keeps rising past the array: after 300 reports it reads 300, but only the first
  // 256 were stored, so only those are returned.
  const int count = std::min(mLatencyCount.load(), kMaxLatencyReports);
  return std::vector<int32_t>(mLatencies.begin(), mLatencies.begin() + count);
}

std::vector<AutomationCall> TestHostContext::Gestures() const
{
  std::vector<AutomationCall> gestures;
  for (const AutomationCall& call : mAutomationCalls)
    if (call.mKind == AutomationCall::kTouch || call.mKind == AutomationCall::kSetRequest ||
        call.mKind == AutomationCall::kRelease)
      gestures.push_back(call);
  return gestures;
}

void TestHostContext::ClearRecords()
{
  // Resetting the counter makes later reports overwrite the array from index 0; older values stay
  // in it but are never read.
  mLatencyCount = 0;
  mAutomationCalls.clear();
  mPackets.clear();
}

ACFRESULT TestHostContext::QueryInterface(const acfIID& iid, void** outInterface)
{
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  // IID_IACFUnknown is always answered, while the controller and the delegate are answered only
  // while offered. Any other IID leaves the out pointer null and returns ACF_E_NOINTERFACE.
  if (iid == IID_IACFUnknown)
    *outInterface = static_cast<IACFUnknown*>(this);
  else if (iid == IID_AAX_IController && mOfferController)
    *outInterface = static_cast<AAX_IController*>(&mController);
  else if (iid == IID_AAX_IAutomationDelegate && mOfferAutomation)
    *outInterface = static_cast<AAX_IAutomationDelegate*>(&mAutomation);
  if (!*outInterface) return ACF_E_NOINTERFACE;
  // A reference is added only on success, and always to the owner's single count, whichever face
  // was asked.
  AddRef();
  return ACF_OK;
}

void TestHostContext::Record(AutomationCall::Kind kind, AAX_CParamID id, double value)
{
  // A null id is recorded as an empty string.
  mAutomationCalls.push_back(AutomationCall{kind, id ? id : "", value});
}

// Controller.

ACFRESULT TestHostContext::Controller::QueryInterface(const acfIID& iid, void** outInterface)
{
  // Forwarding to the owner means the controller can also hand out the automation delegate,
  // subject to the same offer flags.
  return mOwner.QueryInterface(iid, outInterface);
}

AAX_Result TestHostContext::Controller::GetSampleRate(AAX_CSampleRate* outSampleRate) const
{
  if (!outSampleRate) return AAX_ERROR_NULL_OBJECT;
  *outSampleRate = mOwner.mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Controller::GetInputStemFormat(AAX_EStemFormat* outFormat) const
{
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = mOwner.mInputFormat;
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Controller::GetOutputStemFormat(AAX_EStemFormat* outFormat) const
{
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = mOwner.mOutputFormat;
  return AAX_SUCCESS;
}

// Audio thread: records into the fixed array, never allocates.
AAX_Result TestHostContext::Controller::SetSignalLatency(int32_t samples)
{
  // fetch_add gives each call its own index, even when calls overlap. Calls past the array still
  // raise the count but store nothing.
  const int index = mOwner.mLatencyCount.fetch_add(1);
  if (index < kMaxLatencyReports) mOwner.mLatencies[size_t(index)] = samples;
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Controller::GetSignalLatency(int32_t* outSamples) const
{
  if (!outSamples) return AAX_ERROR_NULL_OBJECT;
  const int count = std::min(mOwner.mLatencyCount.load(), kMaxLatencyReports);
  *outSamples = count > 0 ? mOwner.mLatencies[size_t(count - 1)] : 0;
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Controller::PostPacket(AAX_CFieldIndex field, const void* data,
                                                   uint32_t size)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied, so the record does not depend on the caller's buffer after the call.
  mOwner.mPackets.push_back(PostedPacket{field, std::vector<uint8_t>(bytes, bytes + size)});
  return AAX_SUCCESS;
}

// Automation delegate.

ACFRESULT TestHostContext::Automation::QueryInterface(const acfIID& iid, void** outInterface)
{
  return mOwner.QueryInterface(iid, outInterface);
}

AAX_Result TestHostContext::Automation::RegisterParameter(AAX_CParamID id)
{
  mOwner.Record(AutomationCall::kRegister, id);
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Automation::UnregisterParameter(AAX_CParamID id)
{
  mOwner.Record(AutomationCall::kUnregister, id);
  return AAX_SUCCESS;
}

// A host grants the request: the value comes back as an update.
AAX_Result TestHostContext::Automation::PostSetValueRequest(AAX_CParamID id,
                                                            double normalizedValue)
{
  mOwner.Record(AutomationCall::kSetRequest, id, normalizedValue);
  // The update runs inside this call, so the effect receives its own request re-entrantly before
  // PostSetValueRequest returns, and its result becomes this call's result.
  if (mOwner.mAnswerSetRequests && mOwner.mEffect)
    return mOwner.mEffect->UpdateParameterNormalizedValue(id, normalizedValue,
                                                          AAX_eUpdateSource_Parameter);
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Automation::PostCurrentValue(AAX_CParamID id, double normalizedValue)
{
  mOwner.Record(AutomationCall::kCurrentValue, id, normalizedValue);
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Automation::PostTouchRequest(AAX_CParamID id)
{
  mOwner.Record(AutomationCall::kTouch, id);
  return AAX_SUCCESS;
}

AAX_Result TestHostContext::Automation::PostReleaseRequest(AAX_CParamID id)
{
  mOwner.Record(AutomationCall::kRelease, id);
  return AAX_SUCCESS;
}

} // namespace vunotest
