// Signals that end the host early. Every signal whose default action ends the process is
// caught: Ctrl-C (SIGINT), termination (SIGTERM), a closed terminal (SIGHUP), the quit key
// (SIGQUIT), a reader that went away (SIGPIPE), and the others (SIGUSR1, SIGALRM, the
// real-time signals, ...). The signal sets a flag; every wait of the host's own (opening,
// reading, writing, waiting for a reader) looks at it at least every kInterruptPollMilliseconds,
// and the render loop at every block, so that the temporary files are removed on the way out
// and nothing half-written is left. A write into a closed pipe then fails with an error of its
// own instead of killing the process. A signal that was ignored when the process started
// (nohup, a background job of a shell script) stays ignored. SIGXFSZ is ignored, so that a
// file-size limit is a failed write; SIGXCPU (the soft CPU-time limit, sent before the
// hard one kills) fails the command the same way, with the limit as its reason.
//
// A crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS) removes the registered
// temporary files, prints one line and then ends the process by the signal as it would have
// (its exit status and core dump, or a sanitizer's report).
//
// Where the host waits inside code of its own that it cannot make look at the flag (the X
// library and the editor's calls into it), a SignalEndsProcess guard makes a signal end the
// process from the handler itself: it removes the registered temporary files, prints the one
// line and exits with 1.
#pragma once

#include <string>

namespace vunohost
{

// The longest a wait of the host's own goes without looking at the flag.
constexpr int kInterruptPollMilliseconds = 50;

// Installs the handlers for the signals above that are not ignored, and ignores SIGXFSZ. Main
// thread; every command that makes a file calls it before the first one (again: no effect).
void InstallInterruptHandler();
// True once one of them arrived. Any thread.
bool InterruptRequested();
// "interrupted by SIGHUP" (or "CPU time limit exceeded"): the first signal that arrived.
std::string InterruptText();
// Throws HostError ("interrupted by SIGHUP; nothing was written") once a signal arrived.
void CheckInterrupt();

// The temporary files that an abrupt end (a signal under SignalEndsProcess, a lost X
// connection) removes, since no destructor runs then. Main thread; a path is forgotten again
// once it is renamed or removed. At most kMaxTemporaryFiles at a time; beyond, a path is not
// kept (it is still removed on every ordinary way out).
constexpr int kMaxTemporaryFiles = 16;
void RegisterTemporaryFile(const std::string& path);
void ForgetTemporaryFile(const std::string& path);
// Removes every registered file. Async-signal-safe; any thread.
void RemoveTemporaryFilesNow();
// Writes "; the temporary file PATH, ... could not be removed" to stderr for those that
// RemoveTemporaryFilesNow could not remove (nothing where it removed all), to end the line
// of an abrupt end with. Async-signal-safe; any thread.
void WriteTemporaryFilesLeft();

// While one lives, a caught signal ends the process at once: the registered temporary files
// are removed, "vuno-host: error: interrupted by SIGTERM; nothing was written" is printed and
// the exit code is 1. Its constructor throws that HostError when a signal came before. Main
// thread, around waits in code that does not look at the flag; guards may nest.
class SignalEndsProcess
{
public:
  SignalEndsProcess();
  ~SignalEndsProcess();
  SignalEndsProcess(const SignalEndsProcess&) = delete;
  SignalEndsProcess& operator=(const SignalEndsProcess&) = delete;
};

} // namespace vunohost
