// Writing into a descriptor that other processes may share (a shell's pipe, socket or
// terminal): its flags are never changed, so a wait for room is a poll that looks at the
// interrupt flag, and each write is one the descriptor takes at once once poll says there is
// room. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vunohost
{

// Writes all of the bytes into the descriptor, from its offset (or at its end in append
// mode), waiting for room by poll (see above), counting in `done` the bytes it took. Throws
// HostError: "cannot write NAME: reason", or the interrupt's text where a signal came while it
// waited.
void WriteAllPolling(int descriptor, const uint8_t* bytes, size_t size, const std::string& name,
                     uint64_t& done);

// Copies the first `size` bytes of a regular file into the descriptor as WriteAllPolling writes
// them (a pipe is spliced into, without copying). Throws HostError as WriteAllPolling.
void CopyInto(int file, uint64_t size, int descriptor, const std::string& name, uint64_t& done);

} // namespace vunohost
