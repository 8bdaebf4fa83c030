/*
 * Passes a failed check's file, line, text and flags to AAX_CHostServices unchanged.
 */
#include "AAX_Assert.h"

#include "AAX_CHostServices.h"

namespace AAX
{

void ForwardAssertToHost(const char* file, int32_t line, const char* expression, int32_t flags)
{
  AAX_CHostServices::HandleAssertFailure(file, line, expression, flags);
}

} // namespace AAX
