// The two kinds of failure the stand-in host reports, the exit code of each, and its warnings.
#pragma once

#include <stdexcept>
#include <string>

namespace vunohost
{

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1; // a file, the audio or the module failed
constexpr int kExitUsage = 2;   // the command line asked for something impossible

// A file that cannot be read or written, audio the host cannot render, a module that fails to
// load, register or create an instance. The message is one line without a trailing newline.
class HostError : public std::runtime_error
{
public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// A command line that cannot be carried out as given: an unknown name, a value outside a
// parameter's range, OUT naming IN, ... One line, like HostError.
class UsageError : public std::runtime_error
{
public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// "vuno-host: warning: ..." on stderr, for what the host carries on with.
void Warn(const std::string& message);

} // namespace vunohost
