/*
 * Implements the host objects a module talks to while it describes itself. The host's own unknown
 * hands out a description service and host services, through which the module creates a
 * collection, effect descriptors, component descriptors and property maps. Every description
 * method first logs its call through Record and returns any injected nonzero code before it checks
 * or stores anything, so refused and invalid calls still appear in the log. GetPluginDefinition
 * walks the collection, effects, components and maps through their Build methods into a
 * PackageDescription snapshot, which the host keeps and can find again from the returned pointer.
 */
#include "DescriptionHost.h"

#include <algorithm>
#include <utility>

namespace vunohost
{

namespace
{
// Null texts are stored as empty strings, so descriptions never hold a null, though the log still
// shows null.
std::string TextOf(const char* text)
{
  return text ? text : "";
}

// More meters than any component could show: a count like this is a broken call.
constexpr uint32_t kMaxMeters = 1024;

// Only index and kind are set; the kind-specific members keep their defaults until the caller
// fills them.
FieldDescription NewField(AAX_CFieldIndex index, FieldKind kind)
{
  FieldDescription field;
  field.mIndex = index;
  field.mKind = kind;
  return field;
}

// The log's name of an object the module handed back: one of this host's, "foreign" or "null".
template <class HostObject, class Interface> std::string NameOf(Interface* object)
{
  if (!object) return "null";
  // The dynamic type decides, so an interface implemented by some other object is logged as
  // foreign rather than given a name.
  const auto* own = dynamic_cast<const HostObject*>(object);
  return own ? own->Name() : "foreign";
}

// Procedures are logged only as present or absent, so the log text does not depend on addresses.
const char* ProcedureText(bool given)
{
  return given ? "proc" : "null";
}
} // namespace

// ---- property map

HostPropertyMap::HostPropertyMap(DescriptionHost& host, std::string name)
    : DescriptionObject(host, std::move(name), IID_AAX_IACFPropertyMap_V2, IID_AAX_IACFPropertyMap)
{
}

ACFRESULT HostPropertyMap::QueryInterface(const acfIID& iid, void** outInterface)
{
  // Withholds the newer map interface when the host is set not to offer all stem formats, so the
  // module must work with the older one. Every other interface goes to the shared handling.
  if (iid == IID_AAX_IACFPropertyMap_V2 && !mHost.MapsOfferAllStemFormats())
  {
    if (!outInterface) return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    return ACF_E_NOINTERFACE;
  }
  return DescriptionObject::QueryInterface(iid, outInterface);
}

AAX_Result HostPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  // The value is logged in hex. A refused property is not kept, while duplicate ids are all kept,
  // in order.
  if (const AAX_Result refused = Record(Call("AddProperty").Number(property).Hex(uint32_t(value))))
    return refused;
  mProperties.push_back({property, value});
  return AAX_SUCCESS;
}

// ---- component descriptor

HostComponentDescriptor::HostComponentDescriptor(DescriptionHost& host, std::string name)
    : DescriptionObject(host, std::move(name), IID_AAX_IACFComponentDescriptor)
{
}

AAX_Result HostComponentDescriptor::AddField(FieldDescription field)
{
  // Runs after the call is logged. A negative index, or one already used by any field of this
  // component, is refused without storing anything.
  if (field.mIndex < 0) return AAX_ERROR_INVALID_ARGUMENT;
  for (const FieldDescription& existing : mFields)
    if (existing.mIndex == field.mIndex) return AAX_ERROR_INVALID_ARGUMENT;
  mFields.push_back(std::move(field));
  return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddFieldOfKind(const char* method, AAX_CFieldIndex field,
                                                   FieldKind kind)
{
  // Shared by the field kinds that carry nothing but their index.
  if (const AAX_Result refused = Record(Call(method).Number(field))) return refused;
  return AddField(NewField(field, kind));
}

AAX_Result HostComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
  return AddFieldOfKind("AddAudioIn", field, FieldKind::kAudioIn);
}

AAX_Result HostComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
  return AddFieldOfKind("AddAudioOut", field, FieldKind::kAudioOut);
}

AAX_Result HostComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return AddFieldOfKind("AddAudioBufferLength", field, FieldKind::kBufferLength);
}

AAX_Result HostComponentDescriptor::AddClock(AAX_CFieldIndex field)
{
  return AddFieldOfKind("AddClock", field, FieldKind::kClock);
}

AAX_Result HostComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
  return AddFieldOfKind("AddSideChainIn", field, FieldKind::kSideChainIn);
}

AAX_Result HostComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                                const char* name, uint32_t channelMask)
{
  if (const AAX_Result refused =
          Record(Call("AddMIDINode").Number(field).Number(nodeType).Text(name).Hex(channelMask)))
    return refused;
  // The range check comes after logging, so an out-of-range node type is logged with its raw
  // number before it is refused.
  if (nodeType < AAX_eMIDINodeType_LocalInput || nodeType > AAX_eMIDINodeType_Transport)
    return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kMidiNode);
  description.mNodeType = nodeType;
  description.mName = TextOf(name);
  description.mChannelMask = channelMask;
  return AddField(description);
}

AAX_Result HostComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize,
                                                   int32_t options)
{
  if (const AAX_Result refused =
          Record(Call("AddPrivateData").Number(field).Number(dataSize).Number(options)))
    return refused;
  // A negative size is refused; zero is accepted.
  if (dataSize < 0) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kPrivateData);
  description.mDataSize = dataSize;
  description.mOptions = options;
  return AddField(description);
}

AAX_Result HostComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                              uint32_t meterCount)
{
  // A call counts as broken when the count is above kMaxMeters, or when the array is null and the
  // count is nonzero. The IDs are then never read, and the log shows only field and count, e.g.
  // AddMeters(3, 2000). A zero count with a null array is accepted as an empty meter list.
  const bool broken = meterCount > kMaxMeters || (meterCount > 0 && !meterIDs);
  HostCall call = Call("AddMeters").Number(field).Number(meterCount);
  for (uint32_t i = 0; !broken && i < meterCount; ++i)
    call.Hex(meterIDs[i]);
  if (const AAX_Result refused = Record(std::move(call))) return refused;
  if (broken) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kMeters);
  description.mMeterIDs.assign(meterIDs, meterIDs + meterCount);
  return AddField(description);
}

AAX_Result HostComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat,
                                                     const char* name)
{
  if (const AAX_Result refused =
          Record(Call("AddAuxOutputStem").Number(field).Hex(uint32_t(stemFormat)).Text(name)))
    return refused;
  // The field index is logged but neither checked nor stored; aux stems go into their own list,
  // not the field list.
  mAuxOutputStems.push_back({stemFormat, TextOf(name)});
  return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                                  AAX_EDataInPortType portType)
{
  if (const AAX_Result refused =
          Record(Call("AddDataInPort").Number(field).Number(packetSize).Number(portType)))
    return refused;
  // A zero packet size is refused, while the port type is stored unchecked.
  if (packetSize == 0) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kDataInPort);
  description.mPacketSize = packetSize;
  description.mPortType = portType;
  return AddField(description);
}

AAX_IACFPropertyMap* HostComponentDescriptor::NewPropertyMap()
{
  // The maps stay owned by this component in mMaps, which AddProcessProc_Native searches before
  // accepting a map.
  return NewObject("NewPropertyMap", "map", mMaps);
}

AAX_Result HostComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc processProc,
                                                          AAX_IACFPropertyMap* properties,
                                                          AAX_CInstanceInitProc instanceInitProc,
                                                          AAX_CBackgroundProc backgroundProc,
                                                          AAX_CSelector* outSelector)
{
  HostCall call = Call("AddProcessProc_Native")
                      .Object(ProcedureText(processProc != nullptr))
                      .Object(NameOf<HostPropertyMap>(properties))
                      .Object(ProcedureText(instanceInitProc != nullptr))
                      .Object(ProcedureText(backgroundProc != nullptr))
                      .Object(outSelector ? "selector" : "null");
  call.mProcessProc = processProc;
  // True only when init, background and selector are all null; the process procedure and the map
  // do not affect it.
  call.mNullExtraProcs = !instanceInitProc && !backgroundProc && !outSelector;
  if (const AAX_Result refused = Record(std::move(call))) return refused;

  // A null process procedure is refused only after the call is logged.
  if (!processProc) return AAX_ERROR_NULL_OBJECT;
  const HostPropertyMap* map = nullptr;
  if (properties)
  {
    // The map must be one this component created, matched by pointer. A map from another
    // component, or a foreign object, is refused.
    for (const auto& own : mMaps)
      if (static_cast<AAX_IACFPropertyMap*>(own.get()) == properties) map = own.get();
    if (!map) return AAX_ERROR_INVALID_ARGUMENT; // not a map of this component
  }
  // The procedure keeps a pointer to the map rather than a copy of its properties, so properties
  // added after this call still reach Build.
  Procedure procedure{{processProc, {}, instanceInitProc != nullptr, backgroundProc != nullptr},
                      map};
  mProcedures.push_back(procedure);
  // The selector is the procedure's position: the first procedure gets 0, the second gets 1.
  if (outSelector) *outSelector = AAX_CSelector(mProcedures.size() - 1);
  return AAX_SUCCESS;
}

// Copies fields and stems, and reads each procedure's properties from its map at build time. A
// procedure without a map gets an empty list.
ComponentDescription HostComponentDescriptor::Build() const
{
  ComponentDescription component;
  component.mFields = mFields;
  component.mAuxOutputStems = mAuxOutputStems;
  for (const Procedure& procedure : mProcedures)
  {
    ProcessProcedureDescription description = procedure.mDescription;
    if (procedure.mProperties) description.mProperties = procedure.mProperties->Properties();
    component.mProcedures.push_back(std::move(description));
  }
  return component;
}

// ---- effect descriptor

HostEffectDescriptor::HostEffectDescriptor(DescriptionHost& host, std::string name)
    : DescriptionObject(host, std::move(name), IID_AAX_IACFEffectDescriptor)
{
}

AAX_IACFComponentDescriptor* HostEffectDescriptor::NewComponentDescriptor()
{
  // Names come from NextName, so numbering runs over the whole host, not per effect: the second
  // effect's first component may be component1.
  return NewObject("NewComponentDescriptor", "component", mComponentDescriptors);
}

AAX_Result HostEffectDescriptor::AddComponent(AAX_IACFComponentDescriptor* component)
{
  if (const AAX_Result refused =
          Record(Call("AddComponent").Object(NameOf<HostComponentDescriptor>(component))))
    return refused;
  // Refusals come in order: null first, then a descriptor this one did not make, then a component
  // already added. Every refusal but null is an invalid argument.
  if (!component) return AAX_ERROR_NULL_OBJECT;
  for (const auto& own : mComponentDescriptors)
  {
    if (static_cast<AAX_IACFComponentDescriptor*>(own.get()) != component) continue;
    if (std::find(mComponents.begin(), mComponents.end(), own.get()) != mComponents.end())
      return AAX_ERROR_INVALID_ARGUMENT; // added twice
    // Build follows this order of adding, not the order of creation, and components never added
    // are left out.
    mComponents.push_back(own.get());
    return AAX_SUCCESS;
  }
  return AAX_ERROR_INVALID_ARGUMENT; // not made by this descriptor
}

AAX_Result HostEffectDescriptor::AddName(const char* name)
{
  if (const AAX_Result refused = Record(Call("AddName").Text(name))) return refused;
  // Names are kept in call order, duplicates included.
  mNames.push_back(TextOf(name));
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddCategory(uint32_t category)
{
  // The category is logged in decimal and kept without validation.
  if (const AAX_Result refused = Record(Call("AddCategory").Number(category))) return refused;
  mCategories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID)
{
  HostCall call = Call("AddProcPtr").Object(ProcedureText(procedure != nullptr)).Number(procID);
  call.mProc = procedure;
  if (const AAX_Result refused = Record(std::move(call))) return refused;
  // A null factory is refused. Duplicate IDs are all kept, and EffectDescription::ProcPtr later
  // returns the first.
  if (!procedure) return AAX_ERROR_NULL_OBJECT;
  mProcPtrs.push_back({procedure, procID});
  return AAX_SUCCESS;
}

EffectDescription HostEffectDescriptor::Build() const
{
  // The effect ID is unknown here; GetPluginDefinition fills it in from AddEffect.
  EffectDescription effect;
  effect.mNames = mNames;
  effect.mCategories = mCategories;
  effect.mProcPtrs = mProcPtrs;
  for (const HostComponentDescriptor* component : mComponents)
    effect.mComponents.push_back(component->Build());
  return effect;
}

// ---- plug-in definition and collection

HostPluginDefinition::HostPluginDefinition(std::string name, PackageDescription package)
    : HostUnknown<IACFUnknown>(std::move(name), IID_IACFUnknown), mPackage(std::move(package))
{
}

HostCollection::HostCollection(DescriptionHost& host, std::string name)
    : DescriptionObject(host, std::move(name), IID_AAX_IACFCollection)
{
}

AAX_IACFEffectDescriptor* HostCollection::NewDescriptor()
{
  return NewObject("NewDescriptor", "descriptor", mDescriptors);
}

AAX_Result HostCollection::AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor)
{
  if (const AAX_Result refused =
          Record(Call("AddEffect").Text(effectID).Object(NameOf<HostEffectDescriptor>(descriptor))))
    return refused;
  // Refusals come in order: a null descriptor, then a null or empty id, then a descriptor this
  // collection did not make, then an id or descriptor already added.
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  const std::string id = TextOf(effectID);
  if (id.empty()) return AAX_ERROR_INVALID_ARGUMENT;
  const HostEffectDescriptor* own = nullptr;
  for (const auto& candidate : mDescriptors)
    if (static_cast<AAX_IACFEffectDescriptor*>(candidate.get()) == descriptor)
      own = candidate.get();
  if (!own) return AAX_ERROR_INVALID_ARGUMENT;
  for (const AddedEffect& effect : mEffects)
    if (effect.mEffectID == id || effect.mDescriptor == own) return AAX_ERROR_INVALID_ARGUMENT;
  mEffects.push_back({id, own});
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetManufacturerName(const char* name)
{
  if (const AAX_Result refused = Record(Call("SetManufacturerName").Text(name))) return refused;
  // A later call replaces the earlier name.
  mManufacturerName = TextOf(name);
  return AAX_SUCCESS;
}

AAX_Result HostCollection::AddPackageName(const char* name)
{
  if (const AAX_Result refused = Record(Call("AddPackageName").Text(name))) return refused;
  mPackageNames.push_back(TextOf(name));
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetPackageVersion(uint32_t version)
{
  if (const AAX_Result refused = Record(Call("SetPackageVersion").Hex(version))) return refused;
  // Stays unset in the snapshot when never called, so a missing version differs from version 0.
  mPackageVersion = version;
  return AAX_SUCCESS;
}

IACFUnknown* HostCollection::GetPluginDefinition()
{
  // Any nonzero injected answer makes the call return null without building anything.
  if (Record(Call("GetPluginDefinition"))) return nullptr;
  // Each call builds a fresh snapshot, so later changes reach only the definitions asked for
  // afterwards.
  PackageDescription package;
  package.mPackageNames = mPackageNames;
  package.mManufacturerName = mManufacturerName;
  package.mPackageVersion = mPackageVersion;
  for (const AddedEffect& added : mEffects)
  {
    EffectDescription effect = added.mDescriptor->Build();
    effect.mEffectID = added.mEffectID;
    package.mEffects.push_back(std::move(effect));
  }
  // The host owns every definition made, named definition0, definition1 and so on; Definition
  // reports the newest.
  HostPluginDefinition* definition = mHost.AddDefinition(std::make_unique<HostPluginDefinition>(
      mHost.Calls().NextName("definition"), std::move(package)));
  // The reference added here belongs to the caller.
  definition->AddRef();
  return definition;
}

// ---- the host's IACFUnknown

DescriptionHost::DescriptionService::DescriptionService(DescriptionHost& owner)
    : DescriptionObject(owner, "host", IID_AAX_IACFDescriptionHost)
{
}

AAX_IACFCollection* DescriptionHost::DescriptionService::NewCollection()
{
  HostCollection* collection = NewObject("NewCollection", "collection", mHost.mCollections);
  if (collection) collection->AddRef(); // the caller's reference
  return collection;
}

DescriptionHost::Services::Services(DescriptionHost& owner)
    : DescriptionObject(owner, CallLog::kServices, IID_AAX_IACFHostServices)
{
}

AAX_Result DescriptionHost::Services::HandleAssertFailure(const char* file, int32_t line,
                                                          const char* note, int32_t flags)
{
  // Services calls are never counted for injection, so Record answers success here and its result
  // is ignored.
  Record(Call("HandleAssertFailure").Text(file).Number(line).Text(note).Number(flags));
  return AAX_SUCCESS;
}

AAX_Result DescriptionHost::Services::Trace(int32_t priority, const char* message)
{
  Record(Call("Trace").Number(priority).Text(message));
  return AAX_SUCCESS;
}

DescriptionHost::DescriptionHost() = default;
DescriptionHost::~DescriptionHost() = default;

ACFRESULT DescriptionHost::QueryInterface(const acfIID& iid, void** outInterface)
{
  // Every failure path below leaves the out pointer null.
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  // The host answers only the base unknown itself. The two service interfaces go to member
  // objects, and only while their offer flags are set, so a module can be shown a host that lacks
  // either one.
  if (iid == IID_IACFUnknown)
  {
    *outInterface = static_cast<IACFUnknown*>(this);
    AddRef();
    return ACF_OK;
  }
  if (iid == IID_AAX_IACFDescriptionHost && mOfferDescriptionHost)
    return mDescriptionService.QueryInterface(iid, outInterface);
  if (iid == IID_AAX_IACFHostServices && mOfferHostServices)
    return mServices.QueryInterface(iid, outInterface);
  return ACF_E_NOINTERFACE;
}

int DescriptionHost::References() const
{
  // References the module holds on either service object count toward the host, since both are
  // parts of it.
  return mReferences.load() + mDescriptionService.References() + mServices.References();
}

int DescriptionHost::CollectionReferences() const
{
  // Reports only the first collection's count; later collections are not included.
  return mCollections.empty() ? 0 : mCollections.front()->References();
}

int DescriptionHost::DefinitionReferences() const
{
  // Reports the newest definition, the same one Definition returns.
  return mDefinitions.empty() ? 0 : mDefinitions.back()->References();
}

IACFUnknown* DescriptionHost::Definition() const
{
  return mDefinitions.empty() ? nullptr : mDefinitions.back().get();
}

HostPluginDefinition*
DescriptionHost::AddDefinition(std::unique_ptr<HostPluginDefinition> definition)
{
  mDefinitions.push_back(std::move(definition));
  return mDefinitions.back().get();
}

const PackageDescription* DescriptionHost::FindDefinition(const IACFUnknown* definition) const
{
  // Matches by pointer against definitions this host made; null or any other object gives null.
  // The returned package lives as long as its definition stays in the host's list.
  if (!definition) return nullptr;
  for (const auto& own : mDefinitions)
    if (static_cast<const IACFUnknown*>(own.get()) == definition) return &own->Package();
  return nullptr;
}

std::vector<HostMessage> DescriptionHost::Messages() const
{
  std::vector<HostMessage> messages;
  for (const HostCall& call : mCalls.On(CallLog::kServices))
  {
    // Any services call other than Trace is formatted as an assertion from file, line, note and
    // flags: a.cpp, 12, x and 0 give a.cpp:12: x (flags 0).
    if (call.mMethod == "Trace")
      messages.push_back({HostMessage::kTrace, call.mTexts.at(0)});
    else
      messages.push_back({HostMessage::kAssertion, call.mTexts.at(0) + ":" +
                                                       std::to_string(call.mNumbers.at(0)) + ": " +
                                                       call.mTexts.at(1) + " (flags " +
                                                       std::to_string(call.mNumbers.at(1)) + ")"});
  }
  return messages;
}

} // namespace vunohost
