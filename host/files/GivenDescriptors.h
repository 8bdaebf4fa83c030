// The descriptors the process was started with, recorded before it opens anything, so that a
// descriptor output (/dev/fd/N, /dev/stdout) is one the caller gave and never one of the
// host's own files. A standard descriptor that was closed is held on /dev/null, so that no
// file the host opens takes its number (and text meant for it cannot land in a file). Main
// thread.
#pragma once

namespace vunohost
{

// Holds closed standard descriptors on /dev/null and records the open ones. Called once, at
// start, before any file is opened.
void RecordGivenDescriptors();

// True when the process was given `descriptor` open. Without a record (the host's code run
// inside another program) a descriptor counts as given while it is open and not
// close-on-exec, as exec would have passed it.
bool DescriptorGiven(int descriptor);

} // namespace vunohost
