#include "IPluginBase.h"

#include <cmath>

namespace iplug
{

// State values are written in the machine's byte order; the stored layout is little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state layout is little-endian");

bool IPluginBase::SerializeParams(StateBuffer& chunk) const
{
  // Stop at the first value that does not fit, so that no later value lands at an earlier
  // value's offset.
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = GetParam(i)->Value();
    if (chunk.Put(value) <= 0) return false;
  }
  return true;
}

int IPluginBase::UnserializeParams(const StateBuffer& chunk, int startPos)
{
  int position = startPos;
  for (int i = 0; i < NParams() && position >= 0; ++i)
  {
    double value = 0.0;
    position = chunk.Get(value, position);
    // The clamp passes a NaN through: such a value is dropped and the parameter keeps its own.
    if (!std::isnan(value)) GetParam(i)->Set(value);
  }
  NotifyAllParamsChanged(kParamSourcePreset);
  return position;
}

} // namespace iplug
