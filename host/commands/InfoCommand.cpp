// vuno-host info: what the module described, and the host parameters of an instance.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "AAX_Enums.h"
#include "AAX_Properties.h"
#include "Commands.h"
#include "FileRender.h"
#include "HostErrors.h"
#include "Instance.h"

namespace vunohost
{

namespace
{
std::string CategoryText(uint32_t category)
{
  return std::to_string(category) + (category == AAX_ePlugInCategory_Dynamics ? " (dynamics)" : "");
}

std::string ProcPtrText(const ProcPtrDescription& procedure)
{
  switch (procedure.mID)
  {
  case AAX_eProcPtrID_Create_EffectParameters:
    return "0 (creates the effect parameters)";
  case AAX_eProcPtrID_Create_EffectGUI:
    return "1 (creates the effect GUI)";
  default:
    return std::to_string(procedure.mID);
  }
}

std::string Quoted(const std::string& text)
{
  return "\"" + text + "\"";
}

// The render record's slots in index order; neighbours alike are shown as one range.
void PrintFields(std::ostream& out, const ComponentDescription& component)
{
  // Pointers into component.mFields are sorted, not the fields themselves, so the component is
  // left untouched and no field is copied.
  std::vector<const FieldDescription*> fields;
  for (const FieldDescription& field : component.mFields)
    fields.push_back(&field);
  std::sort(fields.begin(), fields.end(),
            [](const FieldDescription* a, const FieldDescription* b)
            { return a->mIndex < b->mIndex; });
  out << "    render record, " << fields.size() << " fields:\n";
  // i jumps past each printed run: fields at indices 0, 1 and 2 with equal text, then 5, print as
  // "0-2" and "5".
  for (size_t i = 0; i < fields.size();)
  {
    size_t last = i;
    // A run grows while the next index is exactly one more and its text matches the run's first
    // field, so a gap or a repeated index starts a new line.
    while (last + 1 < fields.size() && fields[last + 1]->mIndex == fields[last]->mIndex + 1 &&
           FieldText(*fields[last + 1]) == FieldText(*fields[i]))
      ++last;
    std::string slots = std::to_string(fields[i]->mIndex);
    if (last > i) slots += "-" + std::to_string(fields[last]->mIndex);
    char line[32];
    // The slot text is left-justified in six columns so that the field texts line up.
    std::snprintf(line, sizeof(line), "      %-6s ", slots.c_str());
    out << line << FieldText(*fields[i]) << "\n";
    i = last + 1;
  }
}

// Prints the stems, type IDs and aux output stems, then the fields sorted by index, then each
// native render procedure with its properties in stored order.
void PrintComponent(std::ostream& out, size_t index, const ComponentDescription& component)
{
  out << "  component " << index << ": " << ComponentName(component) << "\n";
  out << "    input stem        " << StemFormatText(component.InputStemFormat()) << "\n";
  out << "    output stem       " << StemFormatText(component.OutputStemFormat()) << "\n";
  out << "    native type       " << FourCCText(component.NativeTypeID()) << "\n";
  if (const auto audioSuite = component.Property(AAX_eProperty_PlugInID_AudioSuite))
    out << "    AudioSuite type   " << FourCCText(uint32_t(*audioSuite)) << "\n";
  for (const OutputStemDescription& stem : component.mAuxOutputStems)
    out << "    aux output stem   " << Quoted(stem.mName) << " " << StemFormatText(stem.mFormat)
        << "\n";
  PrintFields(out, component);
  for (const ProcessProcedureDescription& procedure : component.mProcedures)
  {
    out << "    native render procedure"
        << (procedure.mHasInstanceInit ? ", with instance initialisation" : "")
        << (procedure.mHasBackground ? ", with background procedure" : "")
        << "; properties in order:\n";
    for (const PropertyEntry& property : procedure.mProperties)
    {
      char line[64];
      // The ID is padded to four columns and the name to 26 so that the values line up;
      // PropertyValueText formats each value according to its ID.
      std::snprintf(line, sizeof(line), "      %-4d %-26s ", property.mID,
                    PropertyName(property.mID).c_str());
      out << line << PropertyValueText(property.mID, property.mValue) << "\n";
    }
  }
}

void PrintParameters(std::ostream& out, const Instance& instance)
{
  // Names and display texts come from a live instance, so they are whatever that instance reports
  // at its sample rate.
  out << "host parameters (" << instance.Parameters().size() << "), as an instance at "
      << instance.SampleRate() << " Hz shows them:\n";
  for (const HostParameter& parameter : instance.Parameters())
  {
    char line[256];
    // Each row holds the ID, the quoted name, the default to four decimals with its display text,
    // then the display texts at zero and at one.
    std::snprintf(line, sizeof(line), "  %-16s %-16s default %.4f %-12s range %s to %s",
                  parameter.mID.c_str(), Quoted(parameter.mName).c_str(), parameter.mDefault,
                  Quoted(parameter.mDisplayOfDefault).c_str(),
                  Quoted(parameter.mDisplayAtZero).c_str(),
                  Quoted(parameter.mDisplayAtOne).c_str());
    out << line << (parameter.mID == instance.MasterBypassID() ? "  (master bypass)" : "") << "\n";
  }
}

// All output collects in a string stream and is printed once, so a failure while loading or
// creating the instance prints nothing partial.
int RunInfo(const std::string& modulePath)
{
  std::shared_ptr<Module> module = LoadModule(modulePath);
  const PackageDescription& package = module->Package();
  std::ostringstream out;
  const uint64_t sdk = module->SDKVersion();
  out << "module            " << module->Path() << "\n";
  // The upper 32 bits print whole, then two 16-bit fields: (2 << 32) | (4 << 16) | 1 prints
  // "2.4.1".
  out << "SDK version       " << (sdk >> 32) << "." << ((sdk >> 16) & 0xFFFF) << "."
      << (sdk & 0xFFFF) << "\n";
  for (const std::string& name : package.mPackageNames)
    out << "package name      " << Quoted(name) << "\n";
  out << "manufacturer      " << Quoted(package.mManufacturerName) << "\n";
  if (package.mPackageVersion)
  {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", *package.mPackageVersion);
    out << "package version   " << PackageVersionText(*package.mPackageVersion) << " (" << hex
        << ")\n";
  }
  for (const EffectDescription& effect : package.mEffects)
  {
    out << "effect            " << effect.mEffectID << "\n";
    for (const std::string& name : effect.mNames)
      out << "  name            " << Quoted(name) << "\n";
    for (uint32_t category : effect.mCategories)
      out << "  category        " << CategoryText(category) << "\n";
    for (const ProcPtrDescription& procedure : effect.mProcPtrs)
      out << "  procedure       " << ProcPtrText(procedure) << "\n";
    for (size_t i = 0; i < effect.mComponents.size(); ++i)
      PrintComponent(out, i, effect.mComponents[i]);
  }
  // The display instance is a temporary, destroyed at the end of this statement and so before the
  // module is unloaded below.
  PrintParameters(out, *NewDisplayInstance(module));
  PrintOut(out.str());
  UnloadModule(module);
  return 0;
}
} // namespace

// CLI11 fills the shared string while parsing; the callback keeps a copy of the pointer, so the
// string outlives this function and is read only when the command runs.
Command SetupInfoCommand(CLI::App& app)
{
  CLI::App* command =
      app.add_subcommand("info", "Show what the module describes and its host parameters");
  auto modulePath = std::make_shared<std::string>();
  AddModuleOption(*command, *modulePath);
  return {command, [modulePath] { return RunInfo(*modulePath); }};
}

} // namespace vunohost
