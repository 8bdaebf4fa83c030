// The host side of module registration: the interfaces an AAX host implements so that a module
// can describe its effects to it, and the host services a module reports to.
//
// How a host registers a module
//   1. ACFStartup(host): host is the host's IACFUnknown. The module asks it (QueryInterface) for
//      AAX_IACFHostServices; assertion reports and traces go there from then on. A host that
//      offers none gets no reports.
//   2. ACFRegisterPlugin(host, &definition): the module asks the host for
//      AAX_IACFDescriptionHost and takes one AAX_IACFCollection from NewCollection. It
//      describes its effects into that collection (the calls below, in the module's order),
//      then asks the collection for its plug-in definition (GetPluginDefinition) and hands it
//      back through `definition`. On failure the module hands back nothing (definition stays
//      null) and returns a negative AAX result.
//   3. ACFShutdown(): the module drops its host services.
//
// The description tree (what a host shows of a module)
//   collection: package names (AddPackageName), manufacturer name (SetManufacturerName),
//               package version (SetPackageVersion, major << 16 | minor << 8 | patch), effects
//               (AddEffect: effect identifier and effect descriptor), in call order.
//   effect descriptor: names (AddName), categories (AddCategory), factory procedures
//               (AddProcPtr: procedure and identifier, see AAX_Callbacks.h), components
//               (AddComponent), in call order.
//   component descriptor: the render record's fields in call order, each with its field index
//               (AddAudioIn, AddAudioOut, AddAudioBufferLength, AddClock, AddSideChainIn,
//               AddMIDINode, AddPrivateData, AddMeters, AddDataInPort); output stems
//               (AddAuxOutputStem); render procedures (AddProcessProc_Native) each with its
//               property map.
//   property map: (property identifier, value) pairs in call order (AAX_Properties.h). The
//               stem formats (properties 51, 52, 90, 91) carry the layout index in the upper
//               16 bits and the channel count in the lower 16 bits.
//
// Rules of the interface
//   - Every call is made on the host thread that called ACFRegisterPlugin, one at a time.
//   - Texts are zero-terminated and valid only during the call (copy them); so is the meter
//     list of AddMeters. A text argument may be null; treat it as empty.
//   - Every method answers AAX_SUCCESS (0) or a negative AAX result. What a failure does is
//     the module's affair: it may stop describing at once, go on, or ignore the failure.
//   - Ownership. NewCollection and GetPluginDefinition give an interface pointer that carries
//     one reference for the caller, which releases it (the module releases the collection at
//     the end of ACFRegisterPlugin; the definition it passes on to the host, who releases it).
//     NewDescriptor, NewComponentDescriptor and NewPropertyMap give pointers that stay owned
//     by the object that made them and must stay valid until the collection is released; the
//     module neither adds nor releases references on them. Any of the three may answer null,
//     which the module counts as AAX_ERROR_NULL_OBJECT.
//   - AddEffect, AddComponent and AddProcessProc_Native receive objects made by this host's own
//     New... calls (the module passes back exactly the pointers it was given).
//   - Procedures: AddProcPtr gives a plain function pointer; cast it back by its identifier
//     (AAX_eProcPtrID_Create_EffectParameters to AAX_CCreateEffectParametersProc,
//     AAX_eProcPtrID_Create_EffectGUI to AAX_CCreateEffectGUIProc) and call it later, after
//     registration. AddProcessProc_Native's procedure is called on the audio thread with an
//     array of pointers to render records, one per instance, and the end of that array.
//   - A property map may offer AAX_IACFPropertyMap_V2 (QueryInterface): it then takes every
//     stem format. A map without it takes only the formats of layout index 0 to 12 for the
//     main stems (properties 51 and 52); the module itself refuses the others with
//     AAX_ERROR_PROPERTY_UNDEFINED without calling the map.
#pragma once

#include "AAX_Callbacks.h"
#include "AAX_Enums.h"
#include "AAX_Properties.h"
#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IACFDescriptionHost{0x41415844'484F5354ull};     // "AAXDHOST"
constexpr acfIID IID_AAX_IACFCollection{0x41415843'4F4C4C4Eull};          // "AAXCOLLN"
constexpr acfIID IID_AAX_IACFEffectDescriptor{0x41415845'46445343ull};    // "AAXEFDSC"
constexpr acfIID IID_AAX_IACFComponentDescriptor{0x41415843'50445343ull}; // "AAXCPDSC"
constexpr acfIID IID_AAX_IACFPropertyMap{0x41415850'524D4150ull};         // "AAXPRMAP"
constexpr acfIID IID_AAX_IACFPropertyMap_V2{0x41415850'524D5032ull};      // "AAXPRMP2"
constexpr acfIID IID_AAX_IACFHostServices{0x41415848'53525643ull};        // "AAXHSRVC"

// A component's property map.
class AAX_IACFPropertyMap : public IACFUnknown
{
public:
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
};

// Offered by a property map that takes stem formats of every layout index. Adds no method.
class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
};

// One component of an effect: the fields of its render record and its render procedure.
class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
  // Audio input channel buffers, output channel buffers, frame count, clock, side-chain
  // channel index: one field each at the given index.
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  // A MIDI node (type 0 local input, 1 local output, 2 global, 3 transport) with its name and
  // 32-bit channel mask.
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                 const char* name, uint32_t channelMask) = 0;
  // A block of dataSize bytes that the host keeps per instance and resets through the
  // instance's ResetFieldData.
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize, int32_t options) = 0;
  // meterCount meters, identified by the four-character codes in meterIDs.
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                               uint32_t meterCount) = 0;
  // One more output stem. The field index is not a render-record slot (the module passes 0).
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat,
                                      const char* name) = 0;
  // A port that receives packets of packetSize bytes posted by the instance.
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                   AAX_EDataInPortType portType) = 0;
  // A new, empty property map owned by this component descriptor, or null.
  virtual AAX_IACFPropertyMap* NewPropertyMap() = 0;
  // The component's render procedure with its properties (a map this descriptor made); the
  // initialisation and background procedures may be null; outSelector, when not null,
  // receives the host's selector for the procedure.
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc,
                                           AAX_IACFPropertyMap* properties,
                                           AAX_CInstanceInitProc instanceInitProc,
                                           AAX_CBackgroundProc backgroundProc,
                                           AAX_CSelector* outSelector) = 0;
};

// One effect: its names, categories, factory procedures and components.
class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
  // A new, empty component descriptor owned by this effect descriptor, or null.
  virtual AAX_IACFComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IACFComponentDescriptor* component) = 0;
  // One name of the effect (several may be given, longest first).
  virtual AAX_Result AddName(const char* name) = 0;
  // A category bit (AAX_EPlugInCategory).
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  // A factory procedure under its identifier (AAX_EProcPtrID); the host calls it later.
  virtual AAX_Result AddProcPtr(AAX_CProcPtr procedure, AAX_CProcPtrID procID) = 0;
};

// The whole description of one module.
class AAX_IACFCollection : public IACFUnknown
{
public:
  // A new, empty effect descriptor owned by this collection, or null.
  virtual AAX_IACFEffectDescriptor* NewDescriptor() = 0;
  // Adds the effect under its identifier (a reverse-domain text).
  virtual AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
  // The plug-in definition the host keeps for this module: one reference for the caller, or
  // null when the collection cannot give one.
  virtual IACFUnknown* GetPluginDefinition() = 0;
};

// Offered by the host's IACFUnknown during ACFRegisterPlugin.
class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
  // A new, empty collection: one reference for the caller, or null.
  virtual AAX_IACFCollection* NewCollection() = 0;
};

// Trace priorities of AAX_IACFHostServices::Trace, most urgent first.
enum AAX_ETracePriorityHost : int32_t
{
  AAX_eTracePriorityHost_None = 0,
  AAX_eTracePriorityHost_Critical = 1,
  AAX_eTracePriorityHost_High = 2,
  AAX_eTracePriorityHost_Normal = 3,
  AAX_eTracePriorityHost_Low = 4,
};

// Offered by the host's IACFUnknown given to ACFStartup. Any thread of the module may call it.
class AAX_IACFHostServices : public IACFUnknown
{
public:
  // A failed check in the module: source file and line, the checked expression's text, and
  // the check's flags. The module goes on whatever the answer.
  virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                         int32_t flags) = 0;
  // One trace message, already formatted.
  virtual AAX_Result Trace(int32_t priority, const char* message) = 0;
};
