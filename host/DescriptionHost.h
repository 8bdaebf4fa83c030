// The host side of module registration: the IACFUnknown the host hands to ACFStartup and
// ACFRegisterPlugin, answering the description host (collections) and the host services
// (assertion reports and traces), and the collection, effect descriptors, component
// descriptors, property maps and plug-in definitions it makes. Everything a module describes
// is kept as plain values (Description.h).
//
// Ownership: the DescriptionHost owns every object it or its collections make, until it is
// destroyed; the module's references are counted but never delete anything. The module calls
// the description interfaces on the host thread that called ACFRegisterPlugin; the host
// services may be called from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AAX_DescriptionHost.h"
#include "Description.h"
#include "HostUnknown.h"

namespace vunohost
{

class HostPropertyMap final : public HostUnknown<AAX_IACFPropertyMap_V2>
{
public:
  HostPropertyMap();
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  const std::vector<PropertyEntry>& Properties() const { return mProperties; }

private:
  std::vector<PropertyEntry> mProperties;
};

class HostComponentDescriptor final : public HostUnknown<AAX_IACFComponentDescriptor>
{
public:
  HostComponentDescriptor();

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

class HostEffectDescriptor final : public HostUnknown<AAX_IACFEffectDescriptor>
{
public:
  HostEffectDescriptor();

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
  explicit HostPluginDefinition(PackageDescription package);
  const PackageDescription& Package() const { return mPackage; }

private:
  PackageDescription mPackage;
};

class HostCollection final : public HostUnknown<AAX_IACFCollection>
{
public:
  HostCollection();

  AAX_IACFEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  IACFUnknown* GetPluginDefinition() override;

  const std::vector<std::unique_ptr<HostPluginDefinition>>& Definitions() const
  {
    return mDefinitions;
  }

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
  std::vector<std::unique_ptr<HostPluginDefinition>> mDefinitions;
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

  // IACFUnknown: answers AAX_IACFDescriptionHost and AAX_IACFHostServices. Any thread.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }

  // The package of a plug-in definition that one of this host's collections made, or null for
  // any other object. Host thread.
  const PackageDescription* FindDefinition(const IACFUnknown* definition) const;

  // Assertion reports and traces so far, in order. Any thread.
  std::vector<HostMessage> Messages() const;

private:
  class DescriptionService final : public HostUnknown<AAX_IACFDescriptionHost>
  {
  public:
    explicit DescriptionService(DescriptionHost& owner);
    AAX_IACFCollection* NewCollection() override;

  private:
    DescriptionHost& mOwner;
  };

  class Services final : public HostUnknown<AAX_IACFHostServices>
  {
  public:
    explicit Services(DescriptionHost& owner);
    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                   int32_t flags) override;
    AAX_Result Trace(int32_t priority, const char* message) override;

  private:
    DescriptionHost& mOwner;
  };

  void AddMessage(HostMessage::Kind kind, std::string text);

  std::atomic<int> mReferences{0};
  DescriptionService mDescriptionService{*this};
  Services mServices{*this};
  std::vector<std::unique_ptr<HostCollection>> mCollections;
  mutable std::mutex mMessagesLock;
  std::vector<HostMessage> mMessages;
};

} // namespace vunohost
