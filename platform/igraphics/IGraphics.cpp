#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
  : mDelegate(&delegate), mSurfaceWidth(width), mSurfaceHeight(height), mFPS(fps),
    mDrawScale(scale)
{
}

IGraphics::~IGraphics() = default;

} // namespace igraphics
} // namespace iplug
