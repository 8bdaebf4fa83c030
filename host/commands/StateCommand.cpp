// vuno-host state show FILE: a stored state chunk, value by value.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "AudioFile.h"
#include "Commands.h"
#include "FileRender.h"
#include "HostErrors.h"
#include "Instance.h"
#include "StoredState.h"

namespace vunohost
{

namespace
{
// The host's display of a stored value and what a restore does with it: the plug-in limits a
// value to its parameter's range (an infinity becomes the range's end) and leaves the
// parameter as it was for a value that is not a number.
std::string Display(const Instance& instance, const HostParameter& parameter, double value)
{
  if (std::isnan(value)) return "not a number (a restore leaves the parameter as it was)";
  if (!parameter.mHasRange) return "";
  const double low = std::fmin(parameter.mMinimum, parameter.mMaximum);
  const double high = std::fmax(parameter.mMinimum, parameter.mMaximum);
  const double limited = std::fmin(high, std::fmax(low, value));
  const std::string text =
      "\"" + instance.DisplayText(parameter.mID, parameter.Normalize(limited)) + "\"";
  if (std::isinf(value)) return text + " (infinite: restored as the range's end)";
  return limited == value ? text : text + " (outside the range: restored as the nearest end)";
}

// A stored value in the number column; %g would show an infinity as "inf".
std::string Number(double value)
{
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  char text[32];
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

int RunStateShow(const std::string& path, const std::string& modulePath)
{
  const std::vector<uint8_t> bytes = ReadStateFile(path);
  const StoredState state = ParseStoredState(bytes);

  std::shared_ptr<Module> module = LoadModule(modulePath);
  std::ostringstream out;
  out << path << ": " << bytes.size() << " bytes\n";
  out << "editor width      " << (state.mWidth ? std::to_string(*state.mWidth) : "(missing)")
      << "\n";
  out << "editor height     " << (state.mHeight ? std::to_string(*state.mHeight) : "(missing)")
      << "\n";
  char scale[32] = "(missing)";
  if (state.mScale) std::snprintf(scale, sizeof(scale), "%g", double(*state.mScale));
  out << "editor scale      " << scale << "\n";
  {
    const std::unique_ptr<Instance> shown = NewDisplayInstance(module);
    const Instance& instance = *shown;
    for (int i = 0; i < kStoredParameterCount; ++i)
    {
      // The stored values are in the order of the host parameters "1" to "5".
      const std::string id = std::to_string(i + 1);
      const HostParameter* parameter = nullptr;
      for (const HostParameter& candidate : instance.Parameters())
        if (candidate.mID == id) parameter = &candidate;
      const std::string name = parameter ? parameter->mName : "parameter " + id;
      // The plug-in reads the values in order until one is missing: that one reads as 0, and a
      // restore leaves the parameters after it, or all of them when the geometry is cut short,
      // as they were.
      const bool held = size_t(i) < state.mValues.size();
      const bool readsAsZero = state.mScale.has_value() && size_t(i) == state.mValues.size();
      const double value = held ? state.mValues[size_t(i)] : 0.0;
      std::string restored;
      if (held || readsAsZero) restored = parameter ? Display(instance, *parameter, value) : "";
      if (readsAsZero) restored = "a restore sets 0" + (restored.empty() ? "" : ": " + restored);
      if (!held && !readsAsZero) restored = "a restore leaves it as it was";
      char line[96];
      std::snprintf(line, sizeof(line), "%-17s %-12s ", name.c_str(),
                    held ? Number(value).c_str() : "(missing)");
      out << line << restored << "\n";
    }
  }
  PrintOut(out.str());
  UnloadModule(module);
  return 0;
}
} // namespace

Command SetupStateCommand(CLI::App& app)
{
  CLI::App* command = app.add_subcommand("state", "Work with stored state chunk files");
  command->require_subcommand(1);
  CLI::App* show =
      command->add_subcommand("show", "Show a state chunk file: the editor geometry and the five "
                                      "parameter values with the host's display");
  auto path = std::make_shared<std::string>();
  auto modulePath = std::make_shared<std::string>();
  show->add_option("FILE", *path, "The chunk file (as --save-state writes it)")->required();
  AddModuleOption(*show, *modulePath);
  return {command, [path, modulePath] { return RunStateShow(*path, *modulePath); }};
}

} // namespace vunohost
