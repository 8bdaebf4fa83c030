// What a module described to the host, as plain values: the package, its effects, each
// effect's components with the fields of their render record, their output stems and their
// render procedures with properties. Built by the host's collection during registration and
// read afterwards by the host's commands and its instances.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AAX_Callbacks.h"
#include "AAX_Types.h"

namespace vunohost
{

// What one render-record slot holds.
enum class FieldKind
{
  kAudioIn,
  kAudioOut,
  kBufferLength,
  kClock,
  kSideChainIn,
  kMidiNode,
  kPrivateData,
  kMeters,
  kDataInPort,
};

struct FieldDescription
{
  AAX_CFieldIndex mIndex = 0;
  FieldKind mKind = FieldKind::kPrivateData;
  int32_t mNodeType = 0;     // kMidiNode: 0 local input, 1 local output, 2 global, 3 transport
  std::string mName;         // kMidiNode
  uint32_t mChannelMask = 0; // kMidiNode
  int32_t mDataSize = 0;     // kPrivateData: bytes
  int32_t mOptions = 0;      // kPrivateData
  std::vector<AAX_CTypeID> mMeterIDs; // kMeters
  uint32_t mPacketSize = 0;           // kDataInPort: bytes
  int32_t mPortType = 0;              // kDataInPort
};

struct OutputStemDescription
{
  int32_t mFormat = 0;
  std::string mName;
};

struct PropertyEntry
{
  int32_t mID = 0;
  int32_t mValue = 0;
};

struct ProcessProcedureDescription
{
  AAX_CProcessProc mProcedure = nullptr;
  std::vector<PropertyEntry> mProperties; // in the order they were added
  bool mHasInstanceInit = false;
  bool mHasBackground = false;
};

struct ComponentDescription
{
  std::vector<FieldDescription> mFields; // in registration order
  std::vector<OutputStemDescription> mAuxOutputStems;
  std::vector<ProcessProcedureDescription> mProcedures;

  // The first value of a property of the first render procedure, if it has one.
  std::optional<int32_t> Property(int32_t id) const;
  // Main stem formats (properties 51 and 52); AAX_eStemFormat_None when not described.
  int32_t InputStemFormat() const;
  int32_t OutputStemFormat() const;
  int InputChannels() const;
  int OutputChannels() const;
  // The native type ID (property 13), 0 when not described.
  AAX_CTypeID NativeTypeID() const;
  const FieldDescription* Field(AAX_CFieldIndex index) const;
};

struct ProcPtrDescription
{
  AAX_CProcPtr mProcedure = nullptr;
  AAX_CProcPtrID mID = 0;
};

struct EffectDescription
{
  std::string mEffectID;
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::vector<ProcPtrDescription> mProcPtrs;
  std::vector<ComponentDescription> mComponents;

  // The factory procedure registered under an identifier, or null.
  AAX_CProcPtr ProcPtr(AAX_CProcPtrID id) const;
};

struct PackageDescription
{
  std::vector<std::string> mPackageNames;
  std::string mManufacturerName;
  std::optional<uint32_t> mPackageVersion;
  std::vector<EffectDescription> mEffects;
};

// "IEF1"; a code with characters that cannot be printed shows as 0x%08X.
std::string FourCCText(uint32_t code);
// "mono (0x00000001)", "stereo (0x00010002)", "none (0xFF9C0000)", else "0x%08X (n channels)".
std::string StemFormatText(int32_t format);
// "2.0.0" from major << 16 | minor << 8 | patch.
std::string PackageVersionText(uint32_t version);
// The name of a property identifier ("input stem format"), or "property N".
std::string PropertyName(int32_t id);
// A property's value as the host shows it: four-character codes for the type IDs, stem
// formats with their layout, decimal numbers for the rest.
std::string PropertyValueText(int32_t id, int32_t value);
// "audio in", "MIDI node (transport) \"Transport\" mask 0x0000FFFF", "private data 4 bytes"...
std::string FieldText(const FieldDescription& field);
// The name of an AAX result ("AAX_ERROR_NULL_OBJECT") or the number for others.
std::string ResultText(int32_t result);

} // namespace vunohost
