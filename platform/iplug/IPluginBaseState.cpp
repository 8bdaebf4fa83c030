#include "IPluginBase.h"

namespace iplug
{

bool IPluginBase::SerializeParams(StateBuffer& chunk) const { return true; }

int IPluginBase::UnserializeParams(const StateBuffer& chunk, int startPos) { return startPos; }

} // namespace iplug
