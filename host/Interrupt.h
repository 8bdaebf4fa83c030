// Ctrl-C and termination during a long render: the signal only sets a flag, and the render
// loop stops at the next block, so that the temporary files are removed on the way out.
#pragma once

namespace vunohost
{

// Installs the handler for SIGINT and SIGTERM. Main thread, once.
void InstallInterruptHandler();
// True once a signal arrived. Any thread.
bool InterruptRequested();

} // namespace vunohost
