// The system's reason for the call that failed last, as the end of a message.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace vunohost
{

// strerror(errno): read at once, before another call can change errno.
inline std::string SystemError()
{
  return std::strerror(errno);
}

} // namespace vunohost
