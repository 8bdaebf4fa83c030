// The module's link to the host's services (AAX_IACFHostServices): assertion reports and
// traces. One object per module, made by ACFStartup and deleted by ACFShutdown; without it,
// or when the host offers no services, reports and traces go nowhere.
#pragma once

#include <cstdint>

#include "AAX_DescriptionHost.h"
#include "ACFUnknown.h"

class AAX_CHostServices
{
public:
  // ACFStartup(host) calls Set(host), ACFShutdown calls Set(nullptr). host is the host's
  // IACFUnknown; the object asks it for AAX_IACFHostServices and keeps that reference. A null
  // host deletes the object. Host thread, never while another thread reports; allocates.
  static void Set(IACFUnknown* host);

  // A failed check: forwards file, line, expression text and flags to the host. Any thread.
  static AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                        int32_t flags);

  // printf-style trace, formatted into a fixed buffer (longer messages are cut), then handed
  // to the host. Any thread; does not allocate.
  [[gnu::format(printf, 2, 3)]] static AAX_Result Trace(int32_t priority, const char* format, ...);

  ~AAX_CHostServices();
  AAX_CHostServices(const AAX_CHostServices&) = delete;
  AAX_CHostServices& operator=(const AAX_CHostServices&) = delete;

  static constexpr int kMaxTraceLength = 1024; // bytes of one message, terminator included

private:
  explicit AAX_CHostServices(AAX_IACFHostServices* services);

  AAX_IACFHostServices* mServices; // one reference, or null
};
