/*
 * Answers questions about a described component and turns description values into the text the
 * host shows. Component lookups read only the first render procedure's property list, in insertion
 * order. The stem-format and type-ID getters fall back to fixed defaults through Property. The
 * formatting functions map known identifiers, stem formats, field kinds and result codes to names,
 * and fall back to decimal or hexadecimal for anything else.
 */
#include "Description.h"

#include <cstdio>

#include "AAX_Properties.h"
#include "ACFUnknown.h"

namespace vunohost
{

namespace
{
std::string Hex32(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}
} // namespace

std::optional<int32_t> ComponentDescription::Property(int32_t id) const
{
  // A component with no render procedure has no properties, and procedures after the first are
  // never consulted.
  if (mProcedures.empty()) return std::nullopt;
  // Every duplicate is kept in the list, so the first value added wins.
  for (const PropertyEntry& entry : mProcedures.front().mProperties)
    if (entry.mID == id) return entry.mValue;
  return std::nullopt;
}

int32_t ComponentDescription::InputStemFormat() const
{
  return Property(AAX_eProperty_InputStemFormat).value_or(AAX_eStemFormat_None);
}

int32_t ComponentDescription::OutputStemFormat() const
{
  return Property(AAX_eProperty_OutputStemFormat).value_or(AAX_eStemFormat_None);
}

int ComponentDescription::InputChannels() const
{
  // A component that never described its input stem format counts the channels of
  // AAX_eStemFormat_None.
  return AAX_STEM_FORMAT_CHANNEL_COUNT(InputStemFormat());
}

int ComponentDescription::OutputChannels() const
{
  return AAX_STEM_FORMAT_CHANNEL_COUNT(OutputStemFormat());
}

AAX_CTypeID ComponentDescription::NativeTypeID() const
{
  return AAX_CTypeID(Property(AAX_eProperty_PlugInID_Native).value_or(0));
}

const FieldDescription* ComponentDescription::Field(AAX_CFieldIndex index) const
{
  // Linear search by field index. Indexes are unique within a component built through the host's
  // descriptor, so the first match is the only one.
  for (const FieldDescription& field : mFields)
    if (field.mIndex == index) return &field;
  return nullptr;
}

AAX_CProcPtr EffectDescription::ProcPtr(AAX_CProcPtrID id) const
{
  for (const ProcPtrDescription& entry : mProcPtrs)
    if (entry.mID == id) return entry.mProcedure;
  return nullptr;
}

std::string FourCCText(uint32_t code)
{
  std::string text;
  // Reads the high byte first. Any byte outside printable ASCII sends the whole code to hex, so
  // 0x00000001 shows as 0x00000001 rather than as partial text.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = char((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return Hex32(code);
    text += c;
  }
  return text;
}

std::string StemFormatText(int32_t format)
{
  const std::string hex = Hex32(uint32_t(format));
  // The three named layouts carry their hex too. Other formats show the hex and the channel count
  // the SDK macro derives, with singular wording for one channel.
  switch (format)
  {
  case AAX_eStemFormat_Mono:
    return "mono (" + hex + ")";
  case AAX_eStemFormat_Stereo:
    return "stereo (" + hex + ")";
  case AAX_eStemFormat_None:
    return "none (" + hex + ")";
  default:
    break;
  }
  const int channels = AAX_STEM_FORMAT_CHANNEL_COUNT(format);
  return hex + " (" + std::to_string(channels) + (channels == 1 ? " channel)" : " channels)");
}

std::string PackageVersionText(uint32_t version)
{
  // The major part is everything above bit 16, not just one byte: 0x00020100 gives 2.1.0.
  return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

std::string PropertyName(int32_t id)
{
  switch (id)
  {
  case AAX_eProperty_ManufacturerID:
    return "manufacturer ID";
  case AAX_eProperty_ProductID:
    return "product ID";
  case AAX_eProperty_PlugInID_Native:
    return "native type ID";
  case AAX_eProperty_PlugInID_AudioSuite:
    return "AudioSuite type ID";
  case AAX_eProperty_InputStemFormat:
    return "input stem format";
  case AAX_eProperty_OutputStemFormat:
    return "output stem format";
  case AAX_eProperty_LatencyContribution:
    return "latency";
  case AAX_eProperty_CanBypass:
    return "can bypass";
  case AAX_eProperty_HybridOutputStemFormat:
    return "hybrid output stem format";
  case AAX_eProperty_HybridInputStemFormat:
    return "hybrid input stem format";
  case AAX_eProperty_SupportsSideChainInput:
    return "side-chain input";
  case AAX_eProperty_UsesClientGUI:
    return "host draws the editor";
  case AAX_eProperty_Constraint_Location:
    return "location constraint";
  case AAX_eProperty_Constraint_MultiMonoSupport:
    return "multi-mono support";
  case AAX_eProperty_UsesTransport:
    return "uses transport";
  default:
    // Unnamed identifiers keep their number, so nothing is dropped from the listing.
    return "property " + std::to_string(id);
  }
}

std::string PropertyValueText(int32_t id, int32_t value)
{
  switch (id)
  {
  case AAX_eProperty_ManufacturerID:
  case AAX_eProperty_ProductID:
  case AAX_eProperty_PlugInID_Native:
  case AAX_eProperty_PlugInID_AudioSuite:
    // The value is reinterpreted as unsigned, so a negative code keeps all 32 bits in FourCCText.
    return FourCCText(uint32_t(value));
  case AAX_eProperty_InputStemFormat:
  case AAX_eProperty_OutputStemFormat:
  case AAX_eProperty_HybridOutputStemFormat:
  case AAX_eProperty_HybridInputStemFormat:
    return StemFormatText(value);
  default:
    return std::to_string(value);
  }
}

std::string FieldText(const FieldDescription& field)
{
  switch (field.mKind)
  {
  case FieldKind::kAudioIn:
    return "audio inputs";
  case FieldKind::kAudioOut:
    return "audio outputs";
  case FieldKind::kBufferLength:
    return "buffer length";
  case FieldKind::kClock:
    return "clock";
  case FieldKind::kSideChainIn:
    return "side-chain input";
  case FieldKind::kMidiNode:
  {
    static const char* const kNodeTypes[] = {"local input", "local output", "global", "transport"};
    // A node type outside 0 to 3 would index past kNodeTypes, so it is shown as type N instead.
    const bool known = field.mNodeType >= 0 && field.mNodeType < 4;
    const std::string type =
        known ? kNodeTypes[field.mNodeType] : "type " + std::to_string(field.mNodeType);
    return "MIDI node (" + type + ") \"" + field.mName + "\" mask " + Hex32(field.mChannelMask);
  }
  case FieldKind::kPrivateData:
    // Options appear only when nonzero: a size of 4 with options 0 gives private data 4 bytes.
    return "private data " + std::to_string(field.mDataSize) + " bytes" +
           (field.mOptions != 0 ? ", options " + std::to_string(field.mOptions) : std::string());
  case FieldKind::kMeters:
    return "meters (" + std::to_string(field.mMeterIDs.size()) + ")";
  case FieldKind::kDataInPort:
    // Port type 1 reads as buffered, and every other value as unbuffered.
    return "data-in port " + std::to_string(field.mPacketSize) + "-byte packets" +
           (field.mPortType == 1 ? ", buffered" : ", unbuffered");
  }
  // Reached only for a kind outside the enumerators, such as one cast from an integer.
  return "unknown";
}

std::string ResultText(int32_t result)
{
  const char* name = nullptr;
  switch (result)
  {
  case AAX_SUCCESS:
    name = "AAX_SUCCESS";
    break;
  case AAX_ERROR_INVALID_PARAMETER_ID:
    name = "AAX_ERROR_INVALID_PARAMETER_ID";
    break;
  case AAX_ERROR_NULL_OBJECT:
    name = "AAX_ERROR_NULL_OBJECT";
    break;
  case AAX_ERROR_INVALID_CHUNK_INDEX:
    name = "AAX_ERROR_INVALID_CHUNK_INDEX";
    break;
  case AAX_ERROR_INVALID_CHUNK_ID:
    name = "AAX_ERROR_INVALID_CHUNK_ID";
    break;
  case AAX_ERROR_INVALID_ARGUMENT:
    name = "AAX_ERROR_INVALID_ARGUMENT";
    break;
  case AAX_ERROR_PROPERTY_UNDEFINED:
    name = "AAX_ERROR_PROPERTY_UNDEFINED";
    break;
  case AAX_ERROR_UNKNOWN_EXCEPTION:
    name = "AAX_ERROR_UNKNOWN_EXCEPTION";
    break;
  case ACF_E_NOINTERFACE:
    name = "ACF_E_NOINTERFACE";
    break;
  case ACF_E_UNEXPECTED:
    name = "ACF_E_UNEXPECTED";
    break;
  case ACF_E_INVALIDARG:
    name = "ACF_E_INVALIDARG";
    break;
  default:
    break;
  }
  const std::string number = std::to_string(result);
  // A known code shows its number and name, and any other code shows the number alone.
  return name ? number + " (" + name + ")" : number;
}

} // namespace vunohost
