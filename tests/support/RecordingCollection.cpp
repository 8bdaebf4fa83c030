/*
 * Implements a recording host for a module's description calls. Each recording method on the
 * collection, effect descriptor, component descriptor, property map and host services goes through
 * RecordingHost::Record. Record appends a HostCall with formatted arguments to one log and returns
 * AAX_SUCCESS unless a test injected a failure code or a throw for that call. New... methods name
 * each object by kind and a per-kind counter, and the creating object keeps it in a vector of
 * unique_ptr. The query helpers (Log, CallsOn, CallsOf, Properties, Traces, AssertionNotes) only
 * filter that log afterwards.
 */
#include "RecordingCollection.h"

#include <cstdio>
#include <new>

#include "AAX_Exception.h"

namespace vunotest
{

namespace
{
// The name the log gives an object the host received back from the module.
template <class Recorded, class Interface> std::string NameOf(Interface* object)
{
  // Null pointers log as "null" and objects this host did not make (the dynamic_cast fails) as
  // "foreign", so neither can be mistaken for a recorded name.
  if (!object) return "null";
  auto* recorded = dynamic_cast<Recorded*>(object);
  return recorded ? recorded->Name() : "foreign";
}

// Only object and method are set here; Record adds the arguments, the result and whether the call
// threw.
HostCall MakeCall(const std::string& object, const char* method)
{
  HostCall call;
  call.mObject = object;
  call.mMethod = method;
  return call;
}

// A New... call of caller: records it with the new object's name, then makes the object and
// keeps it in list, or gives null when the call is made to fail.
template <class TRecorded>
TRecorded* MakeRecorded(RecordingHost& host, const std::string& caller, const char* method,
                        const char* kind, std::vector<std::unique_ptr<TRecorded>>& list)
{
  // The name is drawn before Record runs, so a New... call that is made to fail still uses up its
  // number and the next object of that kind gets the following one.
  const std::string name = host.NextName(kind);
  // On an injected failure nothing is made and the module gets null; an injected throw leaves
  // Record before any object exists.
  if (host.Record(MakeCall(caller, method), {RecordingHost::Object(name)}) != AAX_SUCCESS)
    return nullptr;
  // The list owns the object; the returned pointer is borrowed and lives as long as its creator.
  list.push_back(std::make_unique<TRecorded>(host, name));
  return list.back().get();
}
} // namespace

// E.g. a property map's call logs as "map0.AddProperty(5, 0x00000002)", and a call with no
// arguments as "collection0.GetPluginDefinition()".
std::string HostCall::ToString() const
{
  std::string text = mObject + "." + mMethod + "(";
  for (size_t i = 0; i < mArgs.size(); ++i) text += (i ? ", " : "") + mArgs[i];
  return text + ")";
}

// Property map ----------------------------------------------------------------------------

RecordingPropertyMap::RecordingPropertyMap(RecordingHost& host, std::string name)
    : RecordingUnknown(host, std::move(name), IID_AAX_IACFPropertyMap)
{
}

ACFRESULT RecordingPropertyMap::QueryInterface(const acfIID& iid, void** outInterface)
{
  // The V2 map interface is offered only while the host's mMapsOfferAllStemFormats is set;
  // otherwise the out pointer is cleared and NOINTERFACE returned, so tests can present maps
  // without it.
  if (iid == IID_AAX_IACFPropertyMap_V2 && outInterface)
  {
    *outInterface = nullptr;
    if (!mHost.mMapsOfferAllStemFormats) return ACF_E_NOINTERFACE;
    *outInterface = static_cast<AAX_IACFPropertyMap_V2*>(this);
    // A successful query hands the caller a reference of its own.
    AddRef();
    return ACF_OK;
  }
  return RecordingUnknown::QueryInterface(iid, outInterface);
}

AAX_Result RecordingPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  // The property goes in as decimal and the value as hex; both also land in the call's number list
  // for numeric checks.
  return mHost.Record(MakeCall(mName, "AddProperty"),
                      {RecordingHost::Num(property), RecordingHost::Hex(uint32_t(value))});
}

// Component descriptor --------------------------------------------------------------------

RecordingComponentDescriptor::RecordingComponentDescriptor(RecordingHost& host, std::string name)
    : RecordingUnknown(host, std::move(name), IID_AAX_IACFComponentDescriptor)
{
}

RecordingComponentDescriptor::~RecordingComponentDescriptor() = default;

AAX_Result RecordingComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
  return mHost.Record(MakeCall(mName, "AddAudioIn"), {RecordingHost::Num(field)});
}

AAX_Result RecordingComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
  return mHost.Record(MakeCall(mName, "AddAudioOut"), {RecordingHost::Num(field)});
}

AAX_Result RecordingComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return mHost.Record(MakeCall(mName, "AddAudioBufferLength"), {RecordingHost::Num(field)});
}

AAX_Result RecordingComponentDescriptor::AddClock(AAX_CFieldIndex field)
{
  return mHost.Record(MakeCall(mName, "AddClock"), {RecordingHost::Num(field)});
}

AAX_Result RecordingComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
  return mHost.Record(MakeCall(mName, "AddSideChainIn"), {RecordingHost::Num(field)});
}

AAX_Result RecordingComponentDescriptor::AddMIDINode(AAX_CFieldIndex field,
                                                     AAX_EMIDINodeType nodeType,
                                                     const char* name, uint32_t channelMask)
{
  return mHost.Record(MakeCall(mName, "AddMIDINode"),
                      {RecordingHost::Num(field), RecordingHost::Num(nodeType),
                       RecordingHost::Text(name), RecordingHost::Hex(channelMask)});
}

AAX_Result RecordingComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize,
                                                        int32_t options)
{
  return mHost.Record(MakeCall(mName, "AddPrivateData"),
                      {RecordingHost::Num(field), RecordingHost::Num(dataSize),
                       RecordingHost::Num(options)});
}

AAX_Result RecordingComponentDescriptor::AddMeters(AAX_CFieldIndex field,
                                                   const AAX_CTypeID* meterIDs,
                                                   uint32_t meterCount)
{
  // The count is logged as given, so a count that disagrees with the IDs is visible.
  std::vector<RecordingHost::Arg> args{RecordingHost::Num(field), RecordingHost::Num(meterCount)};
  // With null meterIDs only field and count are logged.
  for (uint32_t i = 0; meterIDs && i < meterCount; ++i) args.push_back(RecordingHost::Hex(meterIDs[i]));
  return mHost.Record(MakeCall(mName, "AddMeters"), args);
}

AAX_Result RecordingComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field,
                                                          int32_t stemFormat, const char* name)
{
  // The stem format is cast to uint32_t for hex, so a negative value shows in two's complement.
  return mHost.Record(MakeCall(mName, "AddAuxOutputStem"),
                      {RecordingHost::Num(field), RecordingHost::Hex(uint32_t(stemFormat)),
                       RecordingHost::Text(name)});
}

AAX_Result RecordingComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                                       AAX_EDataInPortType portType)
{
  return mHost.Record(MakeCall(mName, "AddDataInPort"),
                      {RecordingHost::Num(field), RecordingHost::Num(packetSize),
                       RecordingHost::Num(portType)});
}

AAX_IACFPropertyMap* RecordingComponentDescriptor::NewPropertyMap()
{
  // Maps are numbered by the host, so numbering runs across all component descriptors: map0, map1,
  // and so on.
  return MakeRecorded(mHost, mName, "NewPropertyMap", "map", mMaps);
}

AAX_Result RecordingComponentDescriptor::AddProcessProc_Native(
    AAX_CProcessProc processProc, AAX_IACFPropertyMap* properties,
    AAX_CInstanceInitProc instanceInitProc, AAX_CBackgroundProc backgroundProc,
    AAX_CSelector* outSelector)
{
  HostCall call = MakeCall(mName, "AddProcessProc_Native");
  // The process procedure is kept on the call so a test can invoke it; the log itself only says
  // "proc" or "null", keeping addresses out of it.
  call.mProcessProc = processProc;
  // True only when the init procedure, background procedure and selector are all absent.
  call.mNullExtraProcs = !instanceInitProc && !backgroundProc && !outSelector;
  return mHost.Record(call, {RecordingHost::Object(processProc ? "proc" : "null"),
                             RecordingHost::Object(NameOf<RecordingPropertyMap>(properties)),
                             RecordingHost::Object(instanceInitProc ? "proc" : "null"),
                             RecordingHost::Object(backgroundProc ? "proc" : "null"),
                             RecordingHost::Object(outSelector ? "selector" : "null")});
}

// Effect descriptor -----------------------------------------------------------------------

RecordingEffectDescriptor::RecordingEffectDescriptor(RecordingHost& host, std::string name)
    : RecordingUnknown(host, std::move(name), IID_AAX_IACFEffectDescriptor)
{
}

RecordingEffectDescriptor::~RecordingEffectDescriptor() = default;

AAX_IACFComponentDescriptor* RecordingEffectDescriptor::NewComponentDescriptor()
{
  // Components are named component0, component1, and so on, across all effect descriptors.
  return MakeRecorded(mHost, mName, "NewComponentDescriptor", "component", mComponents);
}

AAX_Result RecordingEffectDescriptor::AddComponent(AAX_IACFComponentDescriptor* component)
{
  return mHost.Record(
      MakeCall(mName, "AddComponent"),
      {RecordingHost::Object(NameOf<RecordingComponentDescriptor>(component))});
}

AAX_Result RecordingEffectDescriptor::AddName(const char* name)
{
  return mHost.Record(MakeCall(mName, "AddName"), {RecordingHost::Text(name)});
}

AAX_Result RecordingEffectDescriptor::AddCategory(uint32_t category)
{
  return mHost.Record(MakeCall(mName, "AddCategory"), {RecordingHost::Num(category)});
}

AAX_Result RecordingEffectDescriptor::AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID)
{
  HostCall call = MakeCall(mName, "AddProcPtr");
  // Kept so a test can call the procedure later; the log shows only whether one was given.
  call.mProc = procedure;
  return mHost.Record(call, {RecordingHost::Object(procedure ? "proc" : "null"),
                             RecordingHost::Num(procID)});
}

// Collection ------------------------------------------------------------------------------

RecordingCollection::RecordingCollection(RecordingHost& host, std::string name)
    : RecordingUnknown(host, std::move(name), IID_AAX_IACFCollection)
{
}

RecordingCollection::~RecordingCollection() = default;

AAX_IACFEffectDescriptor* RecordingCollection::NewDescriptor()
{
  // Descriptors are named descriptor0, descriptor1, and so on.
  return MakeRecorded(mHost, mName, "NewDescriptor", "descriptor", mDescriptors);
}

AAX_Result RecordingCollection::AddEffect(const char* effectID,
                                          AAX_IACFEffectDescriptor* descriptor)
{
  return mHost.Record(MakeCall(mName, "AddEffect"),
                      {RecordingHost::Text(effectID),
                       RecordingHost::Object(NameOf<RecordingEffectDescriptor>(descriptor))});
}

AAX_Result RecordingCollection::SetManufacturerName(const char* name)
{
  return mHost.Record(MakeCall(mName, "SetManufacturerName"), {RecordingHost::Text(name)});
}

AAX_Result RecordingCollection::AddPackageName(const char* name)
{
  return mHost.Record(MakeCall(mName, "AddPackageName"), {RecordingHost::Text(name)});
}

AAX_Result RecordingCollection::SetPackageVersion(uint32_t version)
{
  return mHost.Record(MakeCall(mName, "SetPackageVersion"), {RecordingHost::Hex(version)});
}

IACFUnknown* RecordingCollection::GetPluginDefinition()
{
  // On an injected failure the module gets null and no reference is taken.
  if (mHost.Record(MakeCall(mName, "GetPluginDefinition"), {}) != AAX_SUCCESS) return nullptr;
  IACFUnknown* definition = mHost.Definition();
  // The caller owns one reference to the definition object Definition() returns.
  definition->AddRef();
  return definition;
}

// Host ------------------------------------------------------------------------------------

RecordingHost::RecordingHost() : mDefinition(*this, "definition", IID_IACFUnknown) {}

RecordingHost::~RecordingHost() = default;

ACFRESULT RecordingHost::QueryInterface(const acfIID& iid, void** outInterface)
{
  // A null out pointer is rejected before anything else is touched.
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  // The description-host and host-services interfaces are offered only while their mOffer... flags
  // are set, letting tests present a host that lacks either.
  if (iid == IID_IACFUnknown)
    *outInterface = Unknown();
  else if (iid == IID_AAX_IACFDescriptionHost && mOfferDescriptionHost)
    *outInterface = static_cast<AAX_IACFDescriptionHost*>(this);
  else if (iid == IID_AAX_IACFHostServices && mOfferHostServices)
    *outInterface = static_cast<AAX_IACFHostServices*>(this);
  else
    return ACF_E_NOINTERFACE;
  // Every successful query gives the caller a reference.
  AddRef();
  return ACF_OK;
}

AAX_IACFCollection* RecordingHost::NewCollection()
{
  RecordingCollection* collection =
      MakeRecorded(*this, "host", "NewCollection", "collection", mCollections);
  // The list keeps ownership; this reference is the module's, and CollectionRefCount shows whether
  // it was released.
  if (collection) collection->AddRef(); // the caller's reference
  return collection;
}

AAX_Result RecordingHost::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                              int32_t flags)
{
  // Logged under "services", which Record never counts or fails, so assertions and traces leave
  // the numbering of description calls unchanged.
  return Record(MakeCall("services", "HandleAssertFailure"),
                {Text(file), Num(line), Text(note), Num(flags)});
}

AAX_Result RecordingHost::Trace(int32_t priority, const char* message)
{
  return Record(MakeCall("services", "Trace"), {Num(priority), Text(message)});
}

// n is matched against the running count of non-services calls as taken before that call
// increments it.
void RecordingHost::FailNthCall(int n, AAX_Result code) { mFailNth[n] = code; }

void RecordingHost::FailCall(const std::string& method, int occurrence, AAX_Result code)
{
  // occurrence counts calls of that method name from 0 across all objects, so FailCall("AddName",
  // 1, code) fails the second AddName on whichever descriptor it comes.
  mFailMethod[{method, occurrence}] = code;
}

void RecordingHost::ThrowAtCall(const std::string& method, int occurrence, ThrowKind kind)
{
  // A throw takes precedence over any failure code set for the same call, though the call is still
  // logged first.
  mThrowMethod[{method, occurrence}] = kind;
}

std::vector<std::string> RecordingHost::Log(bool withServices) const
{
  std::vector<std::string> lines;
  for (const HostCall& call : mCalls)
    if (withServices || call.mObject != "services") lines.push_back(call.ToString());
  return lines;
}

std::vector<HostCall> RecordingHost::CallsOn(const std::string& object) const
{
  std::vector<HostCall> calls;
  for (const HostCall& call : mCalls)
    if (call.mObject == object) calls.push_back(call);
  return calls;
}

std::vector<HostCall> RecordingHost::CallsOf(const std::string& method) const
{
  std::vector<HostCall> calls;
  for (const HostCall& call : mCalls)
    if (call.mMethod == method) calls.push_back(call);
  return calls;
}

std::vector<std::string> RecordingHost::Properties(const std::string& map) const
{
  std::vector<std::string> properties;
  for (const HostCall& call : CallsOn(map))
    properties.push_back(call.mArgs.at(0) + "=" + call.mArgs.at(1));
  return properties;
}

std::vector<std::string> RecordingHost::Traces() const
{
  std::vector<std::string> traces;
  // The priority is numeric, so the message is the call's first text.
  for (const HostCall& call : CallsOf("Trace")) traces.push_back(call.mTexts.at(0));
  return traces;
}

std::vector<std::string> RecordingHost::AssertionNotes() const
{
  std::vector<std::string> notes;
  // The file is the first text and the note the second; a null file still takes its text slot,
  // keeping the note at index 1.
  for (const HostCall& call : CallsOf("HandleAssertFailure")) notes.push_back(call.mTexts.at(1));
  return notes;
}

int RecordingHost::CollectionRefCount() const
{
  // Only the first collection is read; 0 when none was made.
  return mCollections.empty() ? 0 : mCollections.front()->RefCount();
}

RecordingHost::Arg RecordingHost::Num(int64_t value)
{
  Arg arg;
  arg.mFormatted = std::to_string(value);
  arg.mIsNumber = true;
  arg.mNumber = value;
  return arg;
}

RecordingHost::Arg RecordingHost::Hex(uint32_t value)
{
  char text[16];
  // Always eight hex digits, e.g. 255 gives "0x000000FF", which fits the 16-char buffer.
  std::snprintf(text, sizeof(text), "0x%08X", value);
  Arg arg;
  arg.mFormatted = text;
  arg.mIsNumber = true;
  arg.mNumber = value;
  return arg;
}

RecordingHost::Arg RecordingHost::Text(const char* text)
{
  Arg arg;
  // A null string logs as bare null but enters the text list as "", so later texts keep their
  // positions.
  arg.mFormatted = text ? "\"" + std::string(text) + "\"" : "null";
  arg.mIsText = true;
  arg.mText = text ? text : "";
  return arg;
}

RecordingHost::Arg RecordingHost::Object(const std::string& name)
{
  // Object arguments enter neither the number nor the text list.
  Arg arg;
  arg.mFormatted = name;
  return arg;
}

std::string RecordingHost::NextName(const std::string& kind)
{
  // Each kind has its own counter, which advances on every call.
  return kind + std::to_string(mNextNumber[kind]++);
}

AAX_Result RecordingHost::Record(HostCall call, const std::vector<Arg>& args)
{
  for (const Arg& arg : args)
  {
    // Every argument is formatted into mArgs in order; numbers and texts also go to their own
    // lists so tests can index by type.
    call.mArgs.push_back(arg.mFormatted);
    if (arg.mIsNumber) call.mNumbers.push_back(arg.mNumber);
    if (arg.mIsText) call.mTexts.push_back(arg.mText);
  }

  AAX_Result answer = AAX_SUCCESS;
  bool throws = false;
  ThrowKind kind = ThrowKind::kOther;
  if (call.mObject != "services")
  {
    // Both counters advance on every non-services call, including calls that fail or throw.
    const int occurrence = mMethodCalls[call.mMethod]++;
    const int n = mDescriptionCalls++;
    if (auto found = mFailNth.find(n); found != mFailNth.end()) answer = found->second;
    // A per-method failure overrides an Nth-call failure when both match the same call.
    if (auto found = mFailMethod.find({call.mMethod, occurrence}); found != mFailMethod.end())
      answer = found->second;
    if (auto found = mThrowMethod.find({call.mMethod, occurrence}); found != mThrowMethod.end())
    {
      throws = true;
      kind = found->second;
    }
  }
  call.mResult = answer;
  call.mThrew = throws;
  // The call is logged before any throw, so a thrown call still appears, with mThrew set.
  mCalls.push_back(call);

  if (throws)
  {
    switch (kind)
    {
    // Each kind lets a test check how the module handles an allocation failure, the SDK's
    // exceptions, or an unrelated thrown value.
    case ThrowKind::kBadAlloc: throw std::bad_alloc();
    case ThrowKind::kSdkAny: throw AAX::Exception::Any("injected");
    case ThrowKind::kResultError: throw AAX::Exception::ResultError(AAX_ERROR_INVALID_ARGUMENT);
    case ThrowKind::kOther: throw 42;
    }
  }
  return answer;
}

} // namespace vunotest
