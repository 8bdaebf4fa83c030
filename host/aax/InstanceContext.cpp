/*
 * Serves as the IACFUnknown an instance receives in Initialize. QueryInterface hands out the
 * nested controller and, when offered, the nested automation delegate, and both forward their
 * queries back to the owner, so every interface obtained is counted by the owner's AddRef. The
 * controller answers the sample rate and stem formats fixed at construction, keeps the latest
 * latency and the first latency reports, and stores posted packets per data-in port. The delegate
 * records each call under a lock and grants set requests at once through the attached effect. The
 * accessors copy these records out under the same locks.
 */
#include "InstanceContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vunohost
{

std::string ToString(const AutomationRecord& record)
{
  // kNames is indexed by the record's kind, so each entry must sit at its kind's numeric value.
  static const char* const kNames[] = {"register", "unregister", "touch",
                                       "set",      "current",    "release"};
  std::string text = std::string(kNames[record.mKind]) + " " + record.mID;
  if (record.mKind == AutomationRecord::kSetRequest ||
      record.mKind == AutomationRecord::kCurrentValue)
  {
    char value[32];
    // %.17g prints enough digits for the double to read back exactly, so 0.1 shows as
    // 0.10000000000000001.
    std::snprintf(value, sizeof(value), " %.17g", record.mValue);
    text += value;
  }
  return text;
}

std::string ToString(const std::vector<AutomationRecord>& records)
{
  std::string text;
  // The records are joined with ", " and bracketed, for example "[touch gain, set gain 0.5,
  // release gain]".
  for (const AutomationRecord& record : records)
    text += (text.empty() ? "" : ", ") + ToString(record);
  return "[" + text + "]";
}

InstanceContext::InstanceContext(AAX_CSampleRate sampleRate, const ComponentDescription& component)
    : mSampleRate(sampleRate), mInputFormat(component.InputStemFormat()),
      mOutputFormat(component.OutputStemFormat())
{
  // Each data-in port field gets a zeroed packet of its declared size and starts as not yet
  // posted; PostPacket refuses packets of any other size.
  for (const FieldDescription& field : component.mFields)
    if (field.mKind == FieldKind::kDataInPort)
      mPorts.push_back({field.mIndex, std::vector<uint8_t>(field.mPacketSize, 0), false});
}

InstanceContext::~InstanceContext() = default;

ACFRESULT InstanceContext::QueryInterface(const acfIID& iid, void** outInterface)
{
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  // Only these three identifiers are answered, and the automation delegate is withheld while
  // mOfferAutomation is off.
  if (iid == IID_IACFUnknown)
    *outInterface = static_cast<IACFUnknown*>(this);
  else if (iid == IID_AAX_IController)
    *outInterface = static_cast<AAX_IController*>(&mController);
  else if (iid == IID_AAX_IAutomationDelegate && mOfferAutomation)
    *outInterface = static_cast<AAX_IAutomationDelegate*>(&mAutomation);
  else
    return ACF_E_NOINTERFACE;
  // One AddRef on the owner for whichever interface was handed out, as a successful query must.
  AddRef();
  return ACF_OK;
}

std::vector<int32_t> InstanceContext::LatencyReports() const
{
  // The count keeps rising past kMaxLatencyReports while only that many slots are stored, so it is
  // limited before slicing.
  const int count = std::min(mLatencyReportCount.load(), kMaxLatencyReports);
  return std::vector<int32_t>(mLatencyReports.begin(), mLatencyReports.begin() + count);
}

bool InstanceContext::LatestPacket(AAX_CFieldIndex field, void* destination, uint32_t size) const
{
  std::lock_guard<std::mutex> lock(mPortsLock);
  for (const Port& port : mPorts)
  {
    // A port qualifies only once posted and only when the requested size equals its packet size;
    // otherwise destination is untouched and false is returned.
    if (port.mField != field || !port.mPosted || port.mPacket.size() != size) continue;
    std::memcpy(destination, port.mPacket.data(), size);
    return true;
  }
  return false;
}

std::vector<AutomationRecord> InstanceContext::AutomationRecords() const
{
  std::lock_guard<std::mutex> lock(mAutomationLock);
  return mAutomationRecords;
}

std::vector<AutomationRecord> InstanceContext::Gestures() const
{
  std::vector<AutomationRecord> gestures;
  // Register, unregister and current-value records are dropped, leaving touches, set requests and
  // releases in the order they were made.
  for (const AutomationRecord& record : AutomationRecords())
    if (record.mKind == AutomationRecord::kTouch || record.mKind == AutomationRecord::kSetRequest ||
        record.mKind == AutomationRecord::kRelease)
      gestures.push_back(record);
  return gestures;
}

void InstanceContext::KeepPackets(bool keep)
{
  std::lock_guard<std::mutex> lock(mPortsLock);
  // PostPacket reads this flag under the same lock, so a change takes effect between posts.
  mKeepPackets = keep;
}

std::vector<PostedPacket> InstanceContext::Packets() const
{
  std::lock_guard<std::mutex> lock(mPortsLock);
  return mPackets;
}

void InstanceContext::ClearRecords()
{
  // The report count is reset but the current latency stays; each port's latest packet also stays,
  // and only the kept history is cleared.
  mLatencyReportCount.store(0);
  {
    std::lock_guard<std::mutex> lock(mAutomationLock);
    mAutomationRecords.clear();
  }
  std::lock_guard<std::mutex> lock(mPortsLock);
  mPackets.clear();
}

AAX_Result InstanceContext::Record(AutomationRecord::Kind kind, AAX_CParamID id, double value)
{
  // A null identifier is refused before locking and leaves no record.
  if (!id) return AAX_ERROR_INVALID_PARAMETER_ID;
  std::lock_guard<std::mutex> lock(mAutomationLock);
  mAutomationRecords.push_back({kind, id, value});
  return AAX_SUCCESS;
}

// ---- controller

ACFRESULT InstanceContext::Controller::QueryInterface(const acfIID& iid, void** outInterface)
{
  // Queries go through the owner, so asking the controller for the automation delegate gives the
  // same answer as asking the context.
  return mOwner.QueryInterface(iid, outInterface);
}

AAX_Result InstanceContext::Controller::GetSampleRate(AAX_CSampleRate* outSampleRate) const
{
  if (!outSampleRate) return AAX_ERROR_NULL_OBJECT;
  *outSampleRate = mOwner.mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result InstanceContext::Controller::GetInputStemFormat(AAX_EStemFormat* outFormat) const
{
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = AAX_EStemFormat(mOwner.mInputFormat);
  return AAX_SUCCESS;
}

AAX_Result InstanceContext::Controller::GetOutputStemFormat(AAX_EStemFormat* outFormat) const
{
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = AAX_EStemFormat(mOwner.mOutputFormat);
  return AAX_SUCCESS;
}

AAX_Result InstanceContext::Controller::SetSignalLatency(int32_t samples)
{
  // A negative latency is refused and leaves both the latency and the reports unchanged.
  if (samples < 0) return AAX_ERROR_INVALID_ARGUMENT;
  mOwner.mLatency.store(samples);
  // fetch_add gives each report its own slot even across threads; reports beyond
  // kMaxLatencyReports still raise the count but are not stored.
  const int slot = mOwner.mLatencyReportCount.fetch_add(1);
  if (slot < kMaxLatencyReports) mOwner.mLatencyReports[size_t(slot)] = samples;
  return AAX_SUCCESS;
}

AAX_Result InstanceContext::Controller::GetSignalLatency(int32_t* outSamples) const
{
  if (!outSamples) return AAX_ERROR_NULL_OBJECT;
  *outSamples = mOwner.mLatency.load();
  return AAX_SUCCESS;
}

AAX_Result InstanceContext::Controller::PostPacket(AAX_CFieldIndex field, const void* data,
                                                   uint32_t size)
{
  if (!data) return AAX_ERROR_NULL_OBJECT;
  std::lock_guard<std::mutex> lock(mOwner.mPortsLock);
  for (Port& port : mOwner.mPorts)
  {
    if (port.mField != field) continue;
    // The first port at the field decides: a packet of any other size is refused without copying.
    if (port.mPacket.size() != size) return AAX_ERROR_INVALID_ARGUMENT;
    std::memcpy(port.mPacket.data(), data, size);
    port.mPosted = true;
    // The port always keeps the latest packet; a copy goes into the history only while KeepPackets
    // is on.
    if (mOwner.mKeepPackets)
    {
      const uint8_t* bytes = static_cast<const uint8_t*>(data);
      mOwner.mPackets.push_back({field, std::vector<uint8_t>(bytes, bytes + size)});
    }
    return AAX_SUCCESS;
  }
  return AAX_ERROR_INVALID_ARGUMENT; // no data-in port at that field
}

// ---- automation delegate

ACFRESULT InstanceContext::Automation::QueryInterface(const acfIID& iid, void** outInterface)
{
  return mOwner.QueryInterface(iid, outInterface);
}

AAX_Result InstanceContext::Automation::RegisterParameter(AAX_CParamID id)
{
  return mOwner.Record(AutomationRecord::kRegister, id);
}

AAX_Result InstanceContext::Automation::UnregisterParameter(AAX_CParamID id)
{
  return mOwner.Record(AutomationRecord::kUnregister, id);
}

AAX_Result InstanceContext::Automation::PostSetValueRequest(AAX_CParamID id, double normalizedValue)
{
  const AAX_Result recorded = mOwner.Record(AutomationRecord::kSetRequest, id, normalizedValue);
  if (recorded != AAX_SUCCESS) return recorded;
  // The host grants every request at once; the automation lock is not held here, since the
  // update may come back with more requests.
  if (!mOwner.mEffect) return AAX_SUCCESS;
  // The request is recorded whatever happens; the effect's result on the update becomes the
  // request's result.
  return mOwner.mEffect->UpdateParameterNormalizedValue(id, normalizedValue,
                                                        AAX_eUpdateSource_Parameter);
}

AAX_Result InstanceContext::Automation::PostCurrentValue(AAX_CParamID id, double normalizedValue)
{
  // Current values are only recorded; nothing is forwarded to the effect.
  return mOwner.Record(AutomationRecord::kCurrentValue, id, normalizedValue);
}

AAX_Result InstanceContext::Automation::PostTouchRequest(AAX_CParamID id)
{
  return mOwner.Record(AutomationRecord::kTouch, id);
}

AAX_Result InstanceContext::Automation::PostReleaseRequest(AAX_CParamID id)
{
  return mOwner.Record(AutomationRecord::kRelease, id);
}

} // namespace vunohost
