// Signals that end the host early: Ctrl-C (SIGINT), termination (SIGTERM), a closed terminal
// (SIGHUP), the quit key (SIGQUIT) and a reader that went away (SIGPIPE). The signal only sets
// a flag; the render loop stops at the next block, so that the temporary files are removed on
// the way out and nothing half-written is left. A write into a closed pipe then fails with an
// error of its own instead of killing the process. A signal that was ignored when the process
// started (nohup, a background job of a shell script) stays ignored.
#pragma once

#include <string>

namespace vunohost
{

// Installs the handler for those of the five signals that are not ignored. Main thread, once.
void InstallInterruptHandler();
// True once one of them arrived. Any thread.
bool InterruptRequested();
// "interrupted by SIGHUP": the first signal that arrived.
std::string InterruptText();
// Throws HostError ("interrupted by SIGHUP; nothing was written") once a signal arrived.
void CheckInterrupt();

} // namespace vunohost
