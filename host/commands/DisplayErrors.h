// X errors in the editor command, on the host's own connection or on the module's: Xlib's
// default handlers print several lines and end the process. Instead, the first protocol error
// is kept and CheckDisplayErrors turns it into one HostError, so that the command ends the way
// every failure does; a lost connection, after which Xlib cannot go on, prints one error line,
// removes the registered temporary files (RegisterTemporaryFile) and exits with 1 at once.
#pragma once

#include <string>

namespace vunohost
{

// Installs both handlers for the whole process. Main thread, before the first connection.
void InstallDisplayErrorHandlers();
// Throws HostError naming the first X error once one arrived. Main thread.
void CheckDisplayErrors();

} // namespace vunohost
