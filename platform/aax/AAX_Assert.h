// Reporting a failed check to the host's assertion handling without stopping.
#pragma once

#include <cstdint>

namespace AAX
{

// Flags of every check the SDK's AAX_ASSERT reports.
constexpr int32_t kAssertFlagsDefault = 1;

// Hands file, line and the checked expression's text to the host's assertion handling through
// AAX_CHostServices; does nothing when the module has no host services. Its answer is not
// used. Any thread.
void ForwardAssertToHost(const char* file, int32_t line, const char* expression, int32_t flags);

} // namespace AAX

// Reports `condition`, spelled as written, when it does not hold; goes on either way.
#define AAX_ASSERT(condition)                                                                      \
  do                                                                                               \
  {                                                                                                \
    if (!(condition))                                                                              \
      AAX::ForwardAssertToHost(__FILE__, __LINE__, #condition, AAX::kAssertFlagsDefault);          \
  } while (false)
