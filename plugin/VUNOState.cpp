#include "VUNO.h"

// The stored state chunk: the editor geometry (12 bytes), then the five parameter values.
bool VUNO::SerializePluginState(iplug::StateBuffer& chunk) const
{
  // The values follow the geometry only when all of it was written: a value must never land
  // at the geometry's offsets. The writer reports success either way.
  if (SerializeEditorGeometry(chunk)) SerializeParams(chunk);
  return true;
}

int VUNO::UnserializePluginState(const iplug::StateBuffer& chunk, int startPos)
{
  const int paramsPos = UnserializeEditorGeometry(chunk, startPos);
  return UnserializeParams(chunk, paramsPos);
}
