// The host side of module registration: the IACFUnknown the host hands to ACFStartup and
// ACFRegisterPlugin, answering the description host (collections) and the host services
// (assertion reports and traces), and the collection, effect descriptors, component
// descriptors, property maps and plug-in definitions it makes. Everything a module describes
// is kept as plain values (Description.h); every call it makes is kept in the call log
// (CallLog.h), which can also be told to refuse a call or to throw there.
//
// Ownership: the DescriptionHost owns every object it or its collections make, until it is
// destroyed; the module's references are counted but never delete anything. The module calls
// the description interfaces on the host thread that called ACFRegisterPlugin; the host
// services may be called from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AAX_DescriptionHost.h"
#include "CallLog.h"
#include "Description.h"
#include "HostUnknown.h"

namespace vunohost
{

class DescriptionHost;

// An object the module describes through: each call is recorded in the host's call log first
// and answered by the log when a refusal or throw was injected for it, else by the object.
template <class Interface> class DescriptionObject : public HostUnknown<Interface>
{
public:
  DescriptionObject(DescriptionHost& host, std::string name, acfIID iid,
                    acfIID alsoIID = IID_IACFUnknown)
      : HostUnknown<Interface>(std::move(name), iid, alsoIID), mHost(host)
  {
  }

protected:
  // A call of a method on this object, for its arguments to be added.
  HostCall Call(const char* method) const { return HostCall(this->Name(), method); }
  // Logs the call; non-zero: the injected refusal, which the object answers without acting.
  AAX_Result Record(HostCall call);
  // A New... call: logs it with the new object's name ("map" and a number), then makes the
  // object and keeps it in `objects`; null when the call is refused.
  template <class Made>
  Made* NewObject(const char* method, const char* kind,
                  std::vector<std::unique_ptr<Made>>& objects);

  DescriptionHost& mHost;
};

class HostPropertyMap final : public DescriptionObject<AAX_IACFPropertyMap_V2>
{
public:
  HostPropertyMap(DescriptionHost& host, std::string name);
  // Withholds AAX_IACFPropertyMap_V2 when the host offers only the older maps.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  const std::vector<PropertyEntry>& Properties() const { return mProperties; }

private:
  std::vector<PropertyEntry> mProperties;
};

class HostComponentDescriptor final : public DescriptionObject<AAX_IACFComponentDescriptor>
{
public:
  HostComponentDescriptor(DescriptionHost& host, std::string name);

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddClock(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize, int32_t options) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                       uint32_t meterCount) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat, const char* name) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                           AAX_EDataInPortType portType) override;
  AAX_IACFPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc, AAX_IACFPropertyMap* properties,
                                   AAX_CInstanceInitProc instanceInitProc,
                                   AAX_CBackgroundProc backgroundProc,
                                   AAX_CSelector* outSelector) override;

  // The component as described so far.
  ComponentDescription Build() const;

private:
  // Adds one render-record field; a negative or already used index is refused.
  AAX_Result AddField(FieldDescription field);
  // A call that adds a field with nothing but its index and kind (audio in, clock, ...).
  AAX_Result AddFieldOfKind(const char* method, AAX_CFieldIndex field, FieldKind kind);

  struct Procedure
  {
    ProcessProcedureDescription mDescription; // without properties
    const HostPropertyMap* mProperties;       // null: none
  };

  std::vector<FieldDescription> mFields;
  std::vector<OutputStemDescription> mAuxOutputStems;
  std::vector<std::unique_ptr<HostPropertyMap>> mMaps;
  std::vector<Procedure> mProcedures;
};

class HostEffectDescriptor final : public DescriptionObject<AAX_IACFEffectDescriptor>
{
public:
  HostEffectDescriptor(DescriptionHost& host, std::string name);

  AAX_IACFComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IACFComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) override;

  // The effect as described so far, without its identifier.
  EffectDescription Build() const;

private:
  std::vector<std::unique_ptr<HostComponentDescriptor>> mComponentDescriptors;
  std::vector<const HostComponentDescriptor*> mComponents; // added, in order
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::vector<ProcPtrDescription> mProcPtrs;
};

// What the host keeps of a registered module; made by the collection's GetPluginDefinition.
class HostPluginDefinition final : public HostUnknown<IACFUnknown>
{
public:
  HostPluginDefinition(std::string name, PackageDescription package);
  const PackageDescription& Package() const { return mPackage; }

private:
  PackageDescription mPackage;
};

class HostCollection final : public DescriptionObject<AAX_IACFCollection>
{
public:
  HostCollection(DescriptionHost& host, std::string name);

  AAX_IACFEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  IACFUnknown* GetPluginDefinition() override;

private:
  struct AddedEffect
  {
    std::string mEffectID;
    const HostEffectDescriptor* mDescriptor;
  };

  std::vector<std::unique_ptr<HostEffectDescriptor>> mDescriptors;
  std::vector<AddedEffect> mEffects;
  std::vector<std::string> mPackageNames;
  std::string mManufacturerName;
  std::optional<uint32_t> mPackageVersion;
};

// One message the module sent to the host services.
struct HostMessage
{
  enum Kind
  {
    kAssertion,
    kTrace
  };
  Kind mKind;
  std::string mText; // "file:line: note (flags 1)" or the trace text
};

// The host's IACFUnknown during start-up and registration.
class DescriptionHost final : public IACFUnknown
{
public:
  DescriptionHost();
  ~DescriptionHost() override;

  DescriptionHost(const DescriptionHost&) = delete;
  DescriptionHost& operator=(const DescriptionHost&) = delete;

  // What the host offers, before the module asks (a host without the description host or
  // the host services, or whose property maps take only the older stem formats). All on by
  // default. Host thread.
  void OfferDescriptionHost(bool offer) { mOfferDescriptionHost = offer; }
  void OfferHostServices(bool offer) { mOfferHostServices = offer; }
  void MapsOfferAllStemFormats(bool offer) { mMapsOfferAllStemFormats = offer; }
  bool MapsOfferAllStemFormats() const { return mMapsOfferAllStemFormats; }

  // IACFUnknown: answers AAX_IACFDescriptionHost and AAX_IACFHostServices. Any thread.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }

  // References the module holds on this IACFUnknown and its two services together.
  int References() const;
  // The references on the first collection made (0 when none was made), and on the newest
  // plug-in definition (0 when none was made).
  int CollectionReferences() const;
  int DefinitionReferences() const;
  // The newest plug-in definition a collection made, or null.
  IACFUnknown* Definition() const;

  // The package of a plug-in definition that one of this host's collections made, or null for
  // any other object. Host thread.
  const PackageDescription* FindDefinition(const IACFUnknown* definition) const;

  // Assertion reports and traces so far, in order. Any thread.
  std::vector<HostMessage> Messages() const;

  // Every call the module made into the description and the services; refusals and throws
  // to inject.
  CallLog& Calls() { return mCalls; }
  const CallLog& Calls() const { return mCalls; }

  // For the collections: keeps a plug-in definition they made. Host thread.
  HostPluginDefinition* AddDefinition(std::unique_ptr<HostPluginDefinition> definition);

private:
  class DescriptionService final : public DescriptionObject<AAX_IACFDescriptionHost>
  {
  public:
    explicit DescriptionService(DescriptionHost& owner);
    AAX_IACFCollection* NewCollection() override;
  };

  class Services final : public DescriptionObject<AAX_IACFHostServices>
  {
  public:
    explicit Services(DescriptionHost& owner);
    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                   int32_t flags) override;
    AAX_Result Trace(int32_t priority, const char* message) override;
  };

  CallLog mCalls;
  std::atomic<int> mReferences{0};
  bool mOfferDescriptionHost = true;
  bool mOfferHostServices = true;
  bool mMapsOfferAllStemFormats = true;
  DescriptionService mDescriptionService{*this};
  Services mServices{*this};
  std::vector<std::unique_ptr<HostCollection>> mCollections;
  std::vector<std::unique_ptr<HostPluginDefinition>> mDefinitions; // in the order made
};

template <class Interface> AAX_Result DescriptionObject<Interface>::Record(HostCall call)
{
  return mHost.Calls().Record(std::move(call));
}

template <class Interface>
template <class Made>
Made* DescriptionObject<Interface>::NewObject(const char* method, const char* kind,
                                              std::vector<std::unique_ptr<Made>>& objects)
{
  std::string name = mHost.Calls().NextName(kind);
  if (Record(Call(method).Object(name))) return nullptr;
  objects.push_back(std::make_unique<Made>(mHost, std::move(name)));
  return objects.back().get();
}

} // namespace vunohost
