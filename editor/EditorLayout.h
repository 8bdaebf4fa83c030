// The editor's layout: the corner handle, the background, the value bubble, the font, and
// the knobs and switches bound to the five parameters.
#pragma once

namespace iplug
{
namespace igraphics
{
class IGraphics;
}
} // namespace iplug

// The layout function installed in mLayoutHandler: builds every control of a new graphics
// object that has none yet; the graphics object owns them afterwards. GUI thread, inside
// the window's opening with the drawing context current (or with none, for a graphics
// object without a window); allocates.
void LayoutEditor(iplug::igraphics::IGraphics* pGraphics);
