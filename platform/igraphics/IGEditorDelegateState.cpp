#include "IGEditorDelegate.h"

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

bool IGEditorDelegate::SerializeEditorGeometry(StateBuffer& data) const { return true; }

int IGEditorDelegate::UnserializeEditorGeometry(const StateBuffer& data, int startPos)
{
  return startPos;
}

} // namespace igraphics
} // namespace iplug
