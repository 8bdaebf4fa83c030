#include "IGEditorDelegate.h"

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

// Host thread. Width, height and draw scale of the open editor, else the kept ones.
bool IGEditorDelegate::SerializeEditorGeometry(StateBuffer& data) const
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock); // the GUI thread may resize
  int32_t width = mKeptWidth;
  int32_t height = mKeptHeight;
  float scale = mKeptScale;
  if (mGraphics)
  {
    width = mGraphics->Width();
    height = mGraphics->Height();
    scale = mGraphics->GetDrawScale();
  }
  // Stop at the first value that does not fit: nothing may land at another value's offset.
  return data.Put(width) > 0 && data.Put(height) > 0 && data.Put(scale) > 0;
}

// Host thread. A value that is not there reads as 0; an open editor is resized only when all
// three are non-zero (a NaN scale counts as non-zero; the resize keeps the scale then).
int IGEditorDelegate::UnserializeEditorGeometry(const StateBuffer& data, int startPos)
{
  std::lock_guard<std::recursive_mutex> lock(mEditorLock); // the GUI thread may close or draw
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  int position = data.Get(width, startPos);
  position = data.Get(height, position);
  position = data.Get(scale, position);

  if (!mGraphics)
  {
    mKeptWidth = width;
    mKeptHeight = height;
    mKeptScale = scale;
  }
  else if (width != 0 && height != 0 && scale != 0.0f)
  {
    ResizeEditorGraphics(width, height, scale, true);
  }
  return position;
}

} // namespace igraphics
} // namespace iplug
