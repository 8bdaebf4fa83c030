#include "VUNO.h"

// The stored state chunk: the editor geometry (12 bytes), then the five parameter values.
bool VUNO::SerializePluginState(iplug::StateBuffer& chunk) const
{
  SerializeEditorGeometry(chunk);
  SerializeParams(chunk);
  return true;
}

int VUNO::UnserializePluginState(const iplug::StateBuffer& chunk, int startPos)
{
  const int paramsPos = UnserializeEditorGeometry(chunk, startPos);
  return UnserializeParams(chunk, paramsPos);
}
