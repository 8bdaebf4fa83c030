/*
 * Records, as plain values, what a module describes while it registers. The module gets a
 * collection from the host's description service, effect descriptors from the collection,
 * component descriptors from each effect descriptor, and property maps from each component. Each
 * object is owned by the object that made it, and each Add call accepts only objects that this
 * same owner made. GetPluginDefinition walks the added effects and calls each effect's Build,
 * which in turn builds its components and copies their property maps; the result is kept in a new
 * plug-in definition that FindDefinition can look up later. Assertion reports and traces go to a
 * message list guarded by a mutex.
 */
#include "DescriptionHost.h"

#include <algorithm>
#include <utility>

namespace vunohost
{

namespace
{
// A null pointer becomes an empty string, because building a std::string from null is undefined;
// every stored name is therefore a real string.
std::string TextOf(const char* text) { return text ? text : ""; }

// More meters than any component could show: a count like this is a broken call.
constexpr uint32_t kMaxMeters = 1024;

// Sets only the index and the kind; callers fill in the members their kind needs before they pass
// the field to AddField.
FieldDescription NewField(AAX_CFieldIndex index, FieldKind kind)
{
  FieldDescription field;
  field.mIndex = index;
  field.mKind = kind;
  return field;
}
} // namespace

// ---- property map

HostPropertyMap::HostPropertyMap()
  : HostUnknown<AAX_IACFPropertyMap_V2>(IID_AAX_IACFPropertyMap_V2, IID_AAX_IACFPropertyMap)
{
}

// Properties are appended in call order with no duplicate check, so a property added twice is kept
// twice.
AAX_Result HostPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  mProperties.push_back({property, value});
  return AAX_SUCCESS;
}

// ---- component descriptor

HostComponentDescriptor::HostComponentDescriptor()
  : HostUnknown<AAX_IACFComponentDescriptor>(IID_AAX_IACFComponentDescriptor)
{
}

// Field indices are shared by all kinds. For example, AddAudioIn(0) followed by AddClock(0)
// refuses the clock and leaves mFields as it was.
AAX_Result HostComponentDescriptor::AddField(FieldDescription field)
{
  if (field.mIndex < 0) return AAX_ERROR_INVALID_ARGUMENT;
  for (const FieldDescription& existing : mFields)
    if (existing.mIndex == field.mIndex) return AAX_ERROR_INVALID_ARGUMENT;
  mFields.push_back(std::move(field));
  return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
  return AddField(NewField(field, FieldKind::kAudioIn));
}

AAX_Result HostComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
  return AddField(NewField(field, FieldKind::kAudioOut));
}

AAX_Result HostComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return AddField(NewField(field, FieldKind::kBufferLength));
}

AAX_Result HostComponentDescriptor::AddClock(AAX_CFieldIndex field)
{
  return AddField(NewField(field, FieldKind::kClock));
}

AAX_Result HostComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
  return AddField(NewField(field, FieldKind::kSideChainIn));
}

AAX_Result HostComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                                const char* name, uint32_t channelMask)
{
  // Accepts only node types whose values lie from LocalInput to Transport.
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
  // A size of zero is accepted; only a negative size is refused.
  if (dataSize < 0) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kPrivateData);
  description.mDataSize = dataSize;
  description.mOptions = options;
  return AddField(description);
}

AAX_Result HostComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                              uint32_t meterCount)
{
  // A count of zero with a null pointer is accepted and gives an empty meter list, since the range
  // null..null is empty. A count above kMaxMeters, or a nonzero count with no IDs, is refused
  // before anything is stored.
  if (meterCount > kMaxMeters || (meterCount > 0 && !meterIDs)) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kMeters);
  description.mMeterIDs.assign(meterIDs, meterIDs + meterCount);
  return AddField(description);
}

// The field index is ignored and AddField is not used, so a stem takes no render-record index and
// is never refused as a duplicate.
AAX_Result HostComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex, int32_t stemFormat,
                                                     const char* name)
{
  mAuxOutputStems.push_back({stemFormat, TextOf(name)});
  return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                                  AAX_EDataInPortType portType)
{
  // A packet size of zero is refused; the port type is stored without a check.
  if (packetSize == 0) return AAX_ERROR_INVALID_ARGUMENT;
  FieldDescription description = NewField(field, FieldKind::kDataInPort);
  description.mPacketSize = packetSize;
  description.mPortType = portType;
  return AddField(description);
}

// The map stays owned by this component. The returned pointer stays valid when mMaps grows,
// because the vector moves the unique_ptrs and not the maps they own.
AAX_IACFPropertyMap* HostComponentDescriptor::NewPropertyMap()
{
  mMaps.push_back(std::make_unique<HostPropertyMap>());
  return mMaps.back().get();
}

AAX_Result HostComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc processProc,
                                                          AAX_IACFPropertyMap* properties,
                                                          AAX_CInstanceInitProc instanceInitProc,
                                                          AAX_CBackgroundProc backgroundProc,
                                                          AAX_CSelector* outSelector)
{
  if (!processProc) return AAX_ERROR_NULL_OBJECT;
  const HostPropertyMap* map = nullptr;
  if (properties)
  {
    // Compares the caller's pointer with each owned map seen through the same interface, so a map
    // made by another component is refused.
    for (const auto& own : mMaps)
      if (static_cast<AAX_IACFPropertyMap*>(own.get()) == properties) map = own.get();
    if (!map) return AAX_ERROR_INVALID_ARGUMENT; // not a map of this component
  }
  // Only whether the init and background procedures exist is recorded, not the pointers. The empty
  // braces leave the properties for Build to fill.
  Procedure procedure{{processProc, {}, instanceInitProc != nullptr, backgroundProc != nullptr}, map};
  mProcedures.push_back(procedure);
  // The selector is the procedure's position in call order: the first procedure gets 0, the second
  // 1.
  if (outSelector) *outSelector = AAX_CSelector(mProcedures.size() - 1);
  return AAX_SUCCESS;
}

ComponentDescription HostComponentDescriptor::Build() const
{
  ComponentDescription component;
  component.mFields = mFields;
  component.mAuxOutputStems = mAuxOutputStems;
  for (const Procedure& procedure : mProcedures)
  {
    ProcessProcedureDescription description = procedure.mDescription;
    // The map is read at Build time, so properties added to it after AddProcessProc_Native are
    // still included.
    if (procedure.mProperties) description.mProperties = procedure.mProperties->Properties();
    component.mProcedures.push_back(std::move(description));
  }
  return component;
}

// ---- effect descriptor

HostEffectDescriptor::HostEffectDescriptor()
  : HostUnknown<AAX_IACFEffectDescriptor>(IID_AAX_IACFEffectDescriptor)
{
}

AAX_IACFComponentDescriptor* HostEffectDescriptor::NewComponentDescriptor()
{
  mComponentDescriptors.push_back(std::make_unique<HostComponentDescriptor>());
  return mComponentDescriptors.back().get();
}

// A component is accepted only if this descriptor made it, and only once; the order of these calls
// is the order Build uses.
AAX_Result HostEffectDescriptor::AddComponent(AAX_IACFComponentDescriptor* component)
{
  if (!component) return AAX_ERROR_NULL_OBJECT;
  for (const auto& own : mComponentDescriptors)
  {
    if (static_cast<AAX_IACFComponentDescriptor*>(own.get()) != component) continue;
    if (std::find(mComponents.begin(), mComponents.end(), own.get()) != mComponents.end())
      return AAX_ERROR_INVALID_ARGUMENT; // added twice
    mComponents.push_back(own.get());
    return AAX_SUCCESS;
  }
  return AAX_ERROR_INVALID_ARGUMENT; // not made by this descriptor
}

AAX_Result HostEffectDescriptor::AddName(const char* name)
{
  mNames.push_back(TextOf(name));
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddCategory(uint32_t category)
{
  mCategories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID)
{
  if (!procedure) return AAX_ERROR_NULL_OBJECT;
  mProcPtrs.push_back({procedure, procID});
  return AAX_SUCCESS;
}

EffectDescription HostEffectDescriptor::Build() const
{
  EffectDescription effect;
  effect.mNames = mNames;
  effect.mCategories = mCategories;
  effect.mProcPtrs = mProcPtrs;
  // Component descriptors that were made but never passed to AddComponent are left out of the
  // effect.
  for (const HostComponentDescriptor* component : mComponents)
    effect.mComponents.push_back(component->Build());
  return effect;
}

// ---- plug-in definition and collection

HostPluginDefinition::HostPluginDefinition(PackageDescription package)
  : HostUnknown<IACFUnknown>(IID_IACFUnknown), mPackage(std::move(package))
{
}

HostCollection::HostCollection() : HostUnknown<AAX_IACFCollection>(IID_AAX_IACFCollection) {}

AAX_IACFEffectDescriptor* HostCollection::NewDescriptor()
{
  mDescriptors.push_back(std::make_unique<HostEffectDescriptor>());
  return mDescriptors.back().get();
}

// The effect ID must not be empty, and the descriptor must come from this collection. Neither the
// ID nor the descriptor may already be used by an added effect.
AAX_Result HostCollection::AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor)
{
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  const std::string id = TextOf(effectID);
  if (id.empty()) return AAX_ERROR_INVALID_ARGUMENT;
  const HostEffectDescriptor* own = nullptr;
  for (const auto& candidate : mDescriptors)
    if (static_cast<AAX_IACFEffectDescriptor*>(candidate.get()) == descriptor) own = candidate.get();
  if (!own) return AAX_ERROR_INVALID_ARGUMENT;
  for (const AddedEffect& effect : mEffects)
    if (effect.mEffectID == id || effect.mDescriptor == own) return AAX_ERROR_INVALID_ARGUMENT;
  mEffects.push_back({id, own});
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetManufacturerName(const char* name)
{
  mManufacturerName = TextOf(name);
  return AAX_SUCCESS;
}

AAX_Result HostCollection::AddPackageName(const char* name)
{
  mPackageNames.push_back(TextOf(name));
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetPackageVersion(uint32_t version)
{
  mPackageVersion = version;
  return AAX_SUCCESS;
}

// Each call takes a fresh snapshot of everything added so far and makes a new definition;
// definitions from earlier calls are kept unchanged.
IACFUnknown* HostCollection::GetPluginDefinition()
{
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
  mDefinitions.push_back(std::make_unique<HostPluginDefinition>(std::move(package)));
  // The returned pointer carries one reference for the caller, while mDefinitions keeps ownership
  // so that FindDefinition can still find the definition.
  mDefinitions.back()->AddRef();
  return mDefinitions.back().get();
}

// ---- the host's IACFUnknown

DescriptionHost::DescriptionService::DescriptionService(DescriptionHost& owner)
  : HostUnknown<AAX_IACFDescriptionHost>(IID_AAX_IACFDescriptionHost), mOwner(owner)
{
}

AAX_IACFCollection* DescriptionHost::DescriptionService::NewCollection()
{
  // The collection is stored in the owning DescriptionHost, not in the service, so that
  // FindDefinition can search its definitions.
  mOwner.mCollections.push_back(std::make_unique<HostCollection>());
  mOwner.mCollections.back()->AddRef();
  return mOwner.mCollections.back().get();
}

DescriptionHost::Services::Services(DescriptionHost& owner)
  : HostUnknown<AAX_IACFHostServices>(IID_AAX_IACFHostServices), mOwner(owner)
{
}

AAX_Result DescriptionHost::Services::HandleAssertFailure(const char* file, int32_t line,
                                                          const char* note, int32_t flags)
{
  // Makes text such as "a.cpp:12: bad (flags 1)"; a null file or note shows as empty.
  mOwner.AddMessage(HostMessage::kAssertion, TextOf(file) + ":" + std::to_string(line) + ": " +
                                               TextOf(note) + " (flags " + std::to_string(flags) +
                                               ")");
  return AAX_SUCCESS;
}

// The priority is ignored; only the message text is kept.
AAX_Result DescriptionHost::Services::Trace(int32_t, const char* message)
{
  mOwner.AddMessage(HostMessage::kTrace, TextOf(message));
  return AAX_SUCCESS;
}

DescriptionHost::DescriptionHost() = default;
DescriptionHost::~DescriptionHost() = default;

ACFRESULT DescriptionHost::QueryInterface(const acfIID& iid, void** outInterface)
{
  // A null out-pointer is refused; otherwise *outInterface is cleared first, so any failure leaves
  // it null.
  if (!outInterface) return ACF_E_INVALIDARG;
  *outInterface = nullptr;
  if (iid == IID_IACFUnknown)
  {
    *outInterface = static_cast<IACFUnknown*>(this);
    AddRef();
    return ACF_OK;
  }
  // Both service IIDs are forwarded to the member objects, which hand out themselves; the host
  // itself answers only IACFUnknown.
  if (iid == IID_AAX_IACFDescriptionHost) return mDescriptionService.QueryInterface(iid, outInterface);
  if (iid == IID_AAX_IACFHostServices) return mServices.QueryInterface(iid, outInterface);
  return ACF_E_NOINTERFACE;
}

// Matches by object identity across every collection's definitions, so a null or foreign object
// gives null.
const PackageDescription* DescriptionHost::FindDefinition(const IACFUnknown* definition) const
{
  if (!definition) return nullptr;
  for (const auto& collection : mCollections)
    for (const auto& own : collection->Definitions())
      if (static_cast<const IACFUnknown*>(own.get()) == definition) return &own->Package();
  return nullptr;
}

std::vector<HostMessage> DescriptionHost::Messages() const
{
  // Returns a copy taken under the lock, so a caller can read it while other threads keep adding
  // messages.
  std::lock_guard<std::mutex> lock(mMessagesLock);
  return mMessages;
}

void DescriptionHost::AddMessage(HostMessage::Kind kind, std::string text)
{
  std::lock_guard<std::mutex> lock(mMessagesLock);
  mMessages.push_back({kind, std::move(text)});
}

} // namespace vunohost
