// A small AAX host for the module tests: the host's IACFUnknown with host services (counting
// assertion reports and traces) and a description host that keeps what a module registers
// (factory procedures, render procedures, component count). Everything lives in the test
// executable; the module is reached only through its exports and these interfaces.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "AAX_DescriptionHost.h"

namespace vunotest
{

// Reference counting of the host's objects; Release never deletes (the host owns them).
template <class Interface> class HostObject : public Interface
{
public:
  // The ID given here is the one interface QueryInterface answers besides IID_IACFUnknown. The
  // count starts at zero, so References() gives the number of AddRef calls not yet matched by
  // Release.
  explicit HostObject(acfIID iid) : mIID(iid) {}
  virtual ~HostObject() = default;
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override
  {
    // A null out pointer is refused before anything is written. For any other call, the out
    // pointer is cleared first, so a refused ID leaves the caller holding null rather than
    // whatever the pointer held before.
    if (!outInterface) return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    if (iid != IID_IACFUnknown && iid != mIID) return ACF_E_NOINTERFACE;
    *outInterface = static_cast<Interface*>(this);
    // A successful query counts one reference for the pointer handed out, so a caller that
    // releases what it was given brings the count back.
    AddRef();
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }
  int References() const { return mReferences.load(); }

private:
  acfIID mIID;
  std::atomic<int> mReferences{0};
};

struct Registered
{
  // Indexed by procedure ID as AddProcPtr files them: AddProcPtr(p, 1) appends p to mFactories[1].
  // Procedures with any other ID are never stored.
  std::vector<AAX_CProcPtr> mFactories[2]; // by procedure ID
  std::vector<AAX_CProcessProc> mRenderProcs;
  int mComponents = 0;
  // These count AddComponent and AddEffect calls, not the descriptors made by
  // NewComponentDescriptor or NewDescriptor, so a descriptor made but never added is not counted.
  int mEffects = 0;
};

class ModulePropertyMap final : public HostObject<AAX_IACFPropertyMap_V2>
{
public:
  ModulePropertyMap() : HostObject(IID_AAX_IACFPropertyMap_V2) {}
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override
  {
    // A query for the older map interface is answered with this object as its V2 interface, so a
    // module asking for either gets the same object and one more reference.
    if (iid == IID_AAX_IACFPropertyMap)
      return HostObject::QueryInterface(IID_AAX_IACFPropertyMap_V2, outInterface);
    return HostObject::QueryInterface(iid, outInterface);
  }
  // Properties are accepted and kept nowhere; a map only has to exist for the module's calls to
  // succeed.
  AAX_Result AddProperty(AAX_EProperty, AAX_CPropertyValue) override { return AAX_SUCCESS; }
};

class ModuleComponent final : public HostObject<AAX_IACFComponentDescriptor>
{
public:
  explicit ModuleComponent(Registered& registered)
    : HostObject(IID_AAX_IACFComponentDescriptor), mRegistered(registered)
  {
  }
  // Field descriptions are accepted and dropped. Only the render procedure from
  // AddProcessProc_Native reaches Registered.
  AAX_Result AddAudioIn(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioOut(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddClock(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddSideChainIn(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType, const char*, uint32_t) override
  {
    return AAX_SUCCESS;
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t, int32_t) override { return AAX_SUCCESS; }
  AAX_Result AddMeters(AAX_CFieldIndex, const AAX_CTypeID*, uint32_t) override
  {
    return AAX_SUCCESS;
  }
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex, int32_t, const char*) override
  {
    return AAX_SUCCESS;
  }
  AAX_Result AddDataInPort(AAX_CFieldIndex, uint32_t, AAX_EDataInPortType) override
  {
    return AAX_SUCCESS;
  }
  AAX_IACFPropertyMap* NewPropertyMap() override
  {
    // The component owns each map, and the unique_ptr keeps its address fixed as the vector grows.
    // The pointer handed to the module therefore stays valid as long as the component lives,
    // whatever the module does with its reference.
    mMaps.push_back(std::make_unique<ModulePropertyMap>());
    return mMaps.back().get();
  }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc, AAX_IACFPropertyMap*,
                                   AAX_CInstanceInitProc, AAX_CBackgroundProc,
                                   AAX_CSelector* outSelector) override
  {
    // Only the render procedure is kept; the property map, init and background procedures passed
    // with it are ignored. Every registration gets selector 0.
    mRegistered.mRenderProcs.push_back(processProc);
    if (outSelector) *outSelector = 0;
    return AAX_SUCCESS;
  }

private:
  Registered& mRegistered;
  std::vector<std::unique_ptr<ModulePropertyMap>> mMaps;
};

class ModuleEffect final : public HostObject<AAX_IACFEffectDescriptor>
{
public:
  explicit ModuleEffect(Registered& registered)
    : HostObject(IID_AAX_IACFEffectDescriptor), mRegistered(registered)
  {
  }
  AAX_IACFComponentDescriptor* NewComponentDescriptor() override
  {
    // Every component shares the host's one Registered, so what any of them registers lands in the
    // same lists and counts.
    mComponents.push_back(std::make_unique<ModuleComponent>(mRegistered));
    return mComponents.back().get();
  }
  AAX_Result AddComponent(AAX_IACFComponentDescriptor*) override
  {
    // Only the count changes; the descriptor passed in is not checked against those this effect
    // made.
    ++mRegistered.mComponents;
    return AAX_SUCCESS;
  }
  AAX_Result AddName(const char*) override { return AAX_SUCCESS; }
  AAX_Result AddCategory(uint32_t) override { return AAX_SUCCESS; }
  AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) override
  {
    // Only IDs 0 and 1 have a slot in the two-element array, so any other ID is skipped and the
    // call still reports success.
    if (procID == 0 || procID == 1) mRegistered.mFactories[procID].push_back(procedure);
    return AAX_SUCCESS;
  }

private:
  Registered& mRegistered;
  std::vector<std::unique_ptr<ModuleComponent>> mComponents;
};

class ModuleCollection final : public HostObject<AAX_IACFCollection>
{
public:
  explicit ModuleCollection(Registered& registered)
    : HostObject(IID_AAX_IACFCollection), mRegistered(registered)
  {
  }
  AAX_IACFEffectDescriptor* NewDescriptor() override
  {
    mEffects.push_back(std::make_unique<ModuleEffect>(mRegistered));
    return mEffects.back().get();
  }
  AAX_Result AddEffect(const char*, AAX_IACFEffectDescriptor*) override
  {
    ++mRegistered.mEffects;
    return AAX_SUCCESS;
  }
  AAX_Result SetManufacturerName(const char*) override { return AAX_SUCCESS; }
  AAX_Result AddPackageName(const char*) override { return AAX_SUCCESS; }
  AAX_Result SetPackageVersion(uint32_t) override { return AAX_SUCCESS; }
  IACFUnknown* GetPluginDefinition() override
  {
    // The definition is handed out with one added reference, like a successful QueryInterface.
    // Definition() lets a test compare its References() with what the module gave back.
    mDefinition.AddRef();
    return &mDefinition;
  }
  HostObject<IACFUnknown>& Definition() { return mDefinition; }

private:
  Registered& mRegistered;
  // One definition per collection. Because it is made with IID_IACFUnknown, it answers only that
  // ID.
  HostObject<IACFUnknown> mDefinition{IID_IACFUnknown};
  std::vector<std::unique_ptr<ModuleEffect>> mEffects;
};

// The host's IACFUnknown as ACFStartup and ACFRegisterPlugin receive it.
class ModuleHost final : public AAX_IACFDescriptionHost, public AAX_IACFHostServices
{
public:
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override
  {
    if (!outInterface) return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    // The description host is offered only while mOfferDescription is true, so a test can clear it
    // to show the module a host without one. IID_IACFUnknown is still answered, with the same base
    // pointer that Unknown() returns.
    if (iid == IID_IACFUnknown || (iid == IID_AAX_IACFDescriptionHost && mOfferDescription))
      *outInterface = static_cast<AAX_IACFDescriptionHost*>(this);
    else if (iid == IID_AAX_IACFHostServices)
      *outInterface = static_cast<AAX_IACFHostServices*>(this);
    else
      return ACF_E_NOINTERFACE;
    AddRef();
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return acfUInt32(++mReferences); }
  acfUInt32 Release() override { return acfUInt32(--mReferences); }

  AAX_IACFCollection* NewCollection() override
  {
    mCollections.push_back(std::make_unique<ModuleCollection>(mRegistered));
    // The collection starts with one reference taken here for the module. mCollections keeps
    // ownership, so no Release ever frees it.
    mCollections.back()->AddRef();
    return mCollections.back().get();
  }
  AAX_Result HandleAssertFailure(const char*, int32_t, const char*, int32_t) override
  {
    // Assertion reports and traces are only counted; their texts and numbers are dropped.
    ++mAssertions;
    return AAX_SUCCESS;
  }
  AAX_Result Trace(int32_t, const char*) override
  {
    ++mTraces;
    return AAX_SUCCESS;
  }

  // The description host base is chosen so this pointer matches what QueryInterface gives for
  // IID_IACFUnknown.
  IACFUnknown* Unknown() { return static_cast<AAX_IACFDescriptionHost*>(this); }
  int References() const { return mReferences.load(); }

  // Public, so a test can set it before handing Unknown() to the module.
  bool mOfferDescription = true;
  Registered mRegistered;
  std::vector<std::unique_ptr<ModuleCollection>> mCollections;
  int mAssertions = 0;
  int mTraces = 0;

private:
  std::atomic<int> mReferences{0};
};

} // namespace vunotest
