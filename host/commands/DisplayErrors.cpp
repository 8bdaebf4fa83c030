#include "DisplayErrors.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "HostErrors.h"
#include "Interrupt.h"

// X11 last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace vunohost
{

namespace
{
// The first error's text, written once by whichever thread's connection met it.
std::atomic<bool> sErrorClaimed{false};
std::atomic<bool> sErrorReady{false};
char sErrorText[512];
std::atomic<bool> sConnectionLost{false};

int OnError(Display* display, XErrorEvent* error)
{
  if (sErrorClaimed.exchange(true)) return 0;
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof(text));
  char number[16];
  std::snprintf(number, sizeof(number), "%d", error->request_code);
  char request[128] = "";
  XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof(request));
  if (request[0] != '\0')
    std::snprintf(sErrorText, sizeof(sErrorText), "the X display reported an error: %s in %s", text,
                  request);
  else
    std::snprintf(sErrorText, sizeof(sErrorText),
                  "the X display reported an error: %s in request %d.%d", text, error->request_code,
                  error->minor_code);
  sErrorReady = true;
  return 0;
}

[[noreturn]] int OnConnectionLost(Display* display)
{
  // Any thread may lose its connection; one line is printed, by the first.
  if (sConnectionLost.exchange(true))
    for (;;)
      pause();
  RemoveTemporaryFilesNow();
  std::fprintf(stderr, "vuno-host: error: lost the connection to the X display %s",
               DisplayString(display));
  std::fflush(stderr);
  WriteTemporaryFilesLeft();
  std::fputs("\n", stderr);
  std::fflush(stderr);
  _exit(kExitFailure); // Xlib cannot go on, and a normal exit would run the module's destructors
}
} // namespace

void InstallDisplayErrorHandlers()
{
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

void CheckDisplayErrors()
{
  if (sErrorReady) throw HostError(sErrorText);
}

} // namespace vunohost
