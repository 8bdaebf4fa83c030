// A recording AAX host for registration tests: the host's IACFUnknown (description host and
// host services), and the collection, effect descriptors, component descriptors, property
// maps and plug-in definition it makes. Every call the module makes into them is appended to
// one log, in order, with its arguments and the host's answer. Faults can be injected: the
// Nth description call, or the Nth call of one method, answers a given code (a New... or
// GetPluginDefinition call then gives null), or throws.
//
// Objects are named in the log by kind and creation number: "host", "services",
// "collection0", "descriptor0", "component0" (numbered over the whole host), "map0", ...
// Arguments are formatted in call order: integers in decimal, channel masks, stem formats,
// property values and the package version as 0x%08X, texts quoted (null as null), objects
// by name, procedures as "proc".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AAX_DescriptionHost.h"

namespace vunotest
{

// One call into the recording host.
struct HostCall
{
  std::string mObject;             // "component0"
  std::string mMethod;             // "AddMIDINode"
  std::vector<std::string> mArgs;  // formatted arguments, in order
  std::vector<int64_t> mNumbers;   // the integer arguments, in order
  std::vector<std::string> mTexts; // the text arguments, in order (null as "")
  AAX_CProcPtr mProc = nullptr;                // AddProcPtr's procedure
  AAX_CProcessProc mProcessProc = nullptr;     // AddProcessProc_Native's procedure
  bool mNullExtraProcs = true;     // AddProcessProc_Native: init, background, selector all null
  AAX_Result mResult = AAX_SUCCESS; // the answer (for New... calls: non-zero gave null)
  bool mThrew = false;             // the call threw instead of answering

  // "component0.AddMIDINode(6, 2, \"GlobalMIDI\", 0x0000FFFF)"
  std::string ToString() const;
};

// What an injected throw throws.
enum class ThrowKind
{
  kBadAlloc,    // std::bad_alloc
  kSdkAny,      // AAX::Exception::Any("injected")
  kResultError, // AAX::Exception::ResultError(AAX_ERROR_INVALID_ARGUMENT)
  kOther,       // an int
};

class RecordingHost;

// Reference counting shared by the recording objects. Release never deletes: the host owns
// every object; the count shows whether the module gave back what it took.
template <class Interface> class RecordingUnknown : public Interface
{
public:
  RecordingUnknown(RecordingHost& host, std::string name, acfIID iid)
      : mHost(host), mName(std::move(name)), mIID(iid)
  {
  }
  virtual ~RecordingUnknown() = default;

  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override
  {
    if (!outInterface) return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    if (iid != IID_IACFUnknown && iid != mIID) return ACF_E_NOINTERFACE;
    *outInterface = static_cast<Interface*>(this);
    AddRef();
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return acfUInt32(++mRefCount); }
  acfUInt32 Release() override { return acfUInt32(--mRefCount); }

  int RefCount() const { return mRefCount; }
  const std::string& Name() const { return mName; }

protected:
  RecordingHost& mHost;
  std::string mName;
  acfIID mIID;
  int mRefCount = 0;
};

class RecordingPropertyMap final : public RecordingUnknown<AAX_IACFPropertyMap_V2>
{
public:
  RecordingPropertyMap(RecordingHost& host, std::string name);
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
};

class RecordingComponentDescriptor final : public RecordingUnknown<AAX_IACFComponentDescriptor>
{
public:
  RecordingComponentDescriptor(RecordingHost& host, std::string name);
  ~RecordingComponentDescriptor() override;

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
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat,
                              const char* name) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                           AAX_EDataInPortType portType) override;
  AAX_IACFPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc, AAX_IACFPropertyMap* properties,
                                   AAX_CInstanceInitProc instanceInitProc,
                                   AAX_CBackgroundProc backgroundProc,
                                   AAX_CSelector* outSelector) override;

private:
  std::vector<std::unique_ptr<RecordingPropertyMap>> mMaps;
};

class RecordingEffectDescriptor final : public RecordingUnknown<AAX_IACFEffectDescriptor>
{
public:
  RecordingEffectDescriptor(RecordingHost& host, std::string name);
  ~RecordingEffectDescriptor() override;

  AAX_IACFComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IACFComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) override;

private:
  std::vector<std::unique_ptr<RecordingComponentDescriptor>> mComponents;
};

class RecordingCollection final : public RecordingUnknown<AAX_IACFCollection>
{
public:
  RecordingCollection(RecordingHost& host, std::string name);
  ~RecordingCollection() override;

  AAX_IACFEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  IACFUnknown* GetPluginDefinition() override;

private:
  std::vector<std::unique_ptr<RecordingEffectDescriptor>> mDescriptors;
};

// The plug-in definition a collection hands back.
class RecordingDefinition final : public RecordingUnknown<IACFUnknown>
{
public:
  using RecordingUnknown::RecordingUnknown;
};

// The host's IACFUnknown: offers the description host and the host services.
class RecordingHost final : public AAX_IACFDescriptionHost, public AAX_IACFHostServices
{
public:
  RecordingHost();
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // IACFUnknown, shared by both faces. Release never deletes.
  ACFRESULT QueryInterface(const acfIID& iid, void** outInterface) override;
  acfUInt32 AddRef() override { return acfUInt32(++mRefCount); }
  acfUInt32 Release() override { return acfUInt32(--mRefCount); }

  AAX_IACFCollection* NewCollection() override;
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                 int32_t flags) override;
  AAX_Result Trace(int32_t priority, const char* message) override;

  // The host's own IACFUnknown, as the module receives it.
  IACFUnknown* Unknown() { return static_cast<AAX_IACFDescriptionHost*>(this); }

  // What the host offers.
  bool mOfferDescriptionHost = true;
  bool mOfferHostServices = true;
  bool mMapsOfferAllStemFormats = true; // property maps offer AAX_IACFPropertyMap_V2

  // Fault injection. Description calls are every call but those of "services"; n counts
  // from 0. A failing New... or GetPluginDefinition call gives null.
  void FailNthCall(int n, AAX_Result code);
  void FailCall(const std::string& method, int occurrence, AAX_Result code);
  void ThrowAtCall(const std::string& method, int occurrence, ThrowKind kind);

  // The log, in call order.
  const std::vector<HostCall>& Calls() const { return mCalls; }
  // Every call as text; without the services' calls when withServices is false.
  std::vector<std::string> Log(bool withServices = true) const;
  // The calls on one object ("component1"), or of one method, in order.
  std::vector<HostCall> CallsOn(const std::string& object) const;
  std::vector<HostCall> CallsOf(const std::string& method) const;
  // A map's properties as "id=value" ("51=0x00000001"), in order.
  std::vector<std::string> Properties(const std::string& map) const;
  // The texts of the traces, and the expression texts of the assertion reports, in order.
  std::vector<std::string> Traces() const;
  std::vector<std::string> AssertionNotes() const;

  // Reference counts: the collection given by NewCollection (0 when none), the definition.
  int CollectionRefCount() const;
  int DefinitionRefCount() const { return mDefinition.RefCount(); }
  IACFUnknown* Definition() { return &mDefinition; }
  int RefCount() const { return mRefCount; }

  // Recording, for the objects above. An argument as the log shows it.
  struct Arg
  {
    std::string mFormatted;
    bool mIsNumber = false;
    int64_t mNumber = 0;
    bool mIsText = false;
    std::string mText;
  };
  static Arg Num(int64_t value);
  static Arg Hex(uint32_t value);
  static Arg Text(const char* text);
  static Arg Object(const std::string& name);

  // Appends the call, then answers the injected code (AAX_SUCCESS when none) or throws.
  AAX_Result Record(HostCall call, const std::vector<Arg>& args);
  // Name for a new object of a kind: "component" + running number.
  std::string NextName(const std::string& kind);

private:
  std::vector<HostCall> mCalls;
  int mDescriptionCalls = 0;
  std::map<std::string, int> mMethodCalls;
  std::map<int, AAX_Result> mFailNth;
  std::map<std::pair<std::string, int>, AAX_Result> mFailMethod;
  std::map<std::pair<std::string, int>, ThrowKind> mThrowMethod;
  std::map<std::string, int> mNextNumber;
  std::vector<std::unique_ptr<RecordingCollection>> mCollections;
  RecordingDefinition mDefinition;
  int mRefCount = 0;
};

} // namespace vunotest
