/*
 * Keeps one module-wide instance in sInstance; HandleAssertFailure and Trace forward through it,
 * and return success doing nothing when it or its services are absent.
 */
#include "AAX_CHostServices.h"

#include <cstdarg>
#include <cstdio>

namespace
{
AAX_CHostServices* sInstance = nullptr;
}

AAX_CHostServices::AAX_CHostServices(AAX_IACFHostServices* services) : mServices(services) {}

AAX_CHostServices::~AAX_CHostServices()
{
  if (mServices) mServices->Release();
}

void AAX_CHostServices::Set(IACFUnknown* host)
{
  // Any previous object goes first with its reference, so a repeated Set does not leak.
  delete sInstance;
  sInstance = nullptr;
  if (!host) return;
  void* services = nullptr;
  if (host->QueryInterface(IID_AAX_IACFHostServices, &services) != ACF_OK) services = nullptr;
  // An object is made even when the host offers no services; mServices is then null.
  sInstance = new AAX_CHostServices(static_cast<AAX_IACFHostServices*>(services));
}

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                                  int32_t flags)
{
  if (!sInstance || !sInstance->mServices) return AAX_SUCCESS;
  return sInstance->mServices->HandleAssertFailure(file, line, note, flags);
}

AAX_Result AAX_CHostServices::Trace(int32_t priority, const char* format, ...)
{
  if (!sInstance || !sInstance->mServices) return AAX_SUCCESS;
  char message[kMaxTraceLength];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts at 1023 characters and terminates, so a 2000-character message sends only its
  // first 1023.
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  return sInstance->mServices->Trace(priority, message);
}
