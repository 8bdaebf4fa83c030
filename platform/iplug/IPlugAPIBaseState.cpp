#include "IPlugAPIBase.h"

namespace iplug
{

bool IPlugAPIBase::CompareStoredParams(const void* storedValues, int startIdx) const { return true; }

} // namespace iplug
