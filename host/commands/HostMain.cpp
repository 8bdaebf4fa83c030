#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>

#include "Commands.h"
#include "GivenDescriptors.h"
#include "HostErrors.h"

namespace vunohost
{

namespace
{
// Assertion reports already shown, so that each appears once.
size_t sShownMessages = 0;

void ShowNewAssertions(const Module& module)
{
  const std::vector<HostMessage> messages = module.Messages();
  for (size_t i = sShownMessages; i < messages.size(); ++i)
    if (messages[i].mKind == HostMessage::kAssertion)
      Warn("the module reported a failed check: " + messages[i].mText);
  sShownMessages = messages.size();
}

void PrintError(const std::string& message)
{
  std::cerr << "vuno-host: error: " << message << std::endl;
}

// Flushes stdout (std::cout writes into it too). Throws HostError once a write into it has
// failed; `error` is the errno of a failure seen before, 0 for none.
void FlushStandardOutput(int error = 0)
{
  // A closed stdout is held on /dev/null, which would take the text without a word.
  if (!DescriptorGiven(STDOUT_FILENO)) error = EBADF;
  errno = 0;
  if (std::fflush(stdout) != 0) error = errno;
  if (error == 0 && !std::ferror(stdout) && std::cout.good()) return;
  throw HostError(std::string("cannot write to standard output") +
                  (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

// An empty value ("--attack ''") would read as no option at all, or as 0: every option and
// argument that takes a value refuses it, in every command.
void RefuseEmptyValues(CLI::App& app)
{
  const CLI::Validator notEmpty(
      [](std::string& value)
      { return value.empty() ? std::string("the value is empty (\"\")") : std::string(); },
      "", "not empty");
  for (CLI::Option* option : app.get_options())
    if (option->get_expected_min() > 0) option->check(notEmpty);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    RefuseEmptyValues(*command);
}
} // namespace

void Warn(const std::string& message)
{
  std::cerr << "vuno-host: warning: " << message << std::endl;
}

void PrintOut(const std::string& text)
{
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  FlushStandardOutput(written ? 0 : errno);
}

void CheckStandardOutput()
{
  FlushStandardOutput();
}

std::string DefaultModulePath()
{
  char path[PATH_MAX + 1] = {};
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
  if (length <= 0) return "VUNO.aaxplugin";
  std::string executable(path, size_t(length));
  const size_t slash = executable.rfind('/');
  return executable.substr(0, slash + 1) + "VUNO.aaxplugin";
}

void AddModuleOption(CLI::App& command, std::string& path)
{
  path = DefaultModulePath();
  command.add_option("--module", path,
                     "The AAX module to load (default: VUNO.aaxplugin next to vuno-host)");
}

std::shared_ptr<Module> LoadModule(const std::string& path)
{
  sShownMessages = 0;
  std::shared_ptr<Module> module = Module::Load(path);
  ShowNewAssertions(*module);
  return module;
}

void UnloadModule(std::shared_ptr<Module>& module)
{
  if (!module) return;
  ShowNewAssertions(*module);
  if (!module->Unload()) Warn("the module still has live objects after shutdown; it stays loaded");
  module.reset();
}

std::unique_ptr<Instance> NewDisplayInstance(const std::shared_ptr<Module>& module)
{
  constexpr AAX_CSampleRate kDisplaySampleRate = 48000.0f;
  const auto& components = module->Package().mEffects.front().mComponents;
  if (components.empty()) throw HostError("the effect has no component to create an instance of");
  return std::make_unique<Instance>(module, components.size() - 1, kDisplaySampleRate);
}

namespace
{
// One line for a failure the host did not foresee; memory it could not get says so.
void PrintUnforeseen(const std::exception& error)
{
  PrintError(dynamic_cast<const std::bad_alloc*>(&error) ? "out of memory" : error.what());
}

// False, having said so, where the first word of the command line names no command: a
// better message than CLI11's that a command is missing.
bool CheckCommandName(int argc, char** argv, const std::vector<Command>& commands)
{
  if (argc <= 1 || argv[1][0] == '-') return true;
  std::string names;
  bool known = false;
  for (const Command& command : commands)
  {
    known = known || command.mApp->get_name() == argv[1];
    names += (names.empty() ? "" : ", ") + command.mApp->get_name();
  }
  if (!known)
    PrintError("no command is named \"" + std::string(argv[1]) + "\" (the commands are " + names +
               ")");
  return known;
}

// "vuno-host render": the command the parse got to, for pointing to its help.
std::string ChosenCommandLine(const CLI::App& app)
{
  std::string line = "vuno-host";
  for (const CLI::App* command = &app; command;)
  {
    const std::vector<CLI::App*> chosen = command->get_subcommands();
    command = chosen.empty() ? nullptr : chosen.front();
    if (command) line += " " + command->get_name();
  }
  return line;
}

// Parses the command line: nothing where a command is to run, else the exit code once the
// help was printed or the usage error said.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv)
{
  try
  {
    app.parse(argc, argv);
    return std::nullopt;
  }
  catch (const CLI::ParseError& error)
  {
    if (error.get_exit_code() == 0) // --help
      try
      {
        app.exit(error);
        FlushStandardOutput();
        return kExitSuccess;
      }
      catch (const HostError& failure)
      {
        PrintError(failure.what());
        return kExitFailure;
      }
    PrintError(std::string(error.what()) + " (see " + ChosenCommandLine(app) + " --help)");
    return kExitUsage;
  }
}

// Runs the command the command line chose; its failure is one line and the exit code.
int RunChosenCommand(const std::vector<Command>& commands)
{
  try
  {
    for (const Command& command : commands)
      if (command.mApp->parsed()) return command.mRun();
    PrintError("no command given (see vuno-host --help)");
    return kExitUsage;
  }
  catch (const UsageError& error)
  {
    PrintError(error.what());
    return kExitUsage;
  }
  catch (const HostError& error)
  {
    PrintError(error.what());
    return kExitFailure;
  }
  catch (const std::exception& error)
  {
    PrintUnforeseen(error);
    return kExitFailure;
  }
}

int RunCommandLine(int argc, char** argv, const CommandSetup* setups, size_t count)
{
  CLI::App app{"vuno-host: a stand-in AAX host that loads the VUNO module and runs it.\n"
               "Exit codes: 0 success, 1 a file, the audio or the module failed, 2 a usage error.",
               "vuno-host"};
  app.require_subcommand(1);

  std::vector<Command> commands;
  for (size_t i = 0; i < count; ++i)
    commands.push_back(setups[i](app));
  RefuseEmptyValues(app);

  if (!CheckCommandName(argc, argv, commands)) return kExitUsage;
  if (const std::optional<int> exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;
  return RunChosenCommand(commands);
}
} // namespace

int RunHost(int argc, char** argv, const CommandSetup* setups, size_t count)
{
  RecordGivenDescriptors();
  try
  {
    return RunCommandLine(argc, argv, setups, count);
  }
  catch (const std::exception& error) // while the command line is read
  {
    PrintUnforeseen(error);
    return kExitFailure;
  }
}

} // namespace vunohost
