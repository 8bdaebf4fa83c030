// The host's commands. Each command file adds its subcommand with its options to the
// application and hands back what runs it; main.cpp lists the commands in one table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "Instance.h"
#include "Module.h"

namespace vunohost
{

struct Command
{
  CLI::App* mApp = nullptr;  // the subcommand
  std::function<int()> mRun; // runs it once the command line is parsed; the exit code
};
using CommandSetup = Command (*)(CLI::App& app);

Command SetupInfoCommand(CLI::App& app);
Command SetupRenderCommand(CLI::App& app);
Command SetupDemoCommand(CLI::App& app);
Command SetupStateCommand(CLI::App& app);
Command SetupEditorCommand(CLI::App& app);

// Parses the command line, runs the one command given and turns every failure into one line
// on stderr and its exit code: 2 for usage, 1 for files and the module. Main thread.
int RunHost(int argc, char** argv, const CommandSetup* setups, size_t count);

// ---- shared by the commands

// Writes the text to stdout and flushes it. Throws HostError when the write or the flush
// fails (a full disk, a closed descriptor): output that is lost is a failure.
void PrintOut(const std::string& text);
// Throws HostError where text for stdout cannot be written now (it was closed at start, or a
// write into it failed), so that a command can find it before its work.
void CheckStandardOutput();

// VUNO.aaxplugin in the folder of the running vuno-host.
std::string DefaultModulePath();
// --module PATH, defaulting to DefaultModulePath().
void AddModuleOption(CLI::App& command, std::string& path);
// Loads the module (HostError on failure) and shows its assertion reports as warnings.
std::shared_ptr<Module> LoadModule(const std::string& path);
// Releases the module, with a warning when it cannot be unloaded; shows new assertion reports.
void UnloadModule(std::shared_ptr<Module>& module);
// An instance of the module's last component at 48 kHz, for showing what the host displays.
// Throws HostError.
std::unique_ptr<Instance> NewDisplayInstance(const std::shared_ptr<Module>& module);

} // namespace vunohost
