// The editor's make-graphics function and the window-scale query that the framework's
// window code calls.
#pragma once

#include <functional>

#include "IGraphicsWin.h" // declares QueryWindowScale, which is defined here

class VUNO;

// The holders of the editor's two functions, as the plug-in installs them.
using CreateEditorGraphicsFunction = std::function<iplug::igraphics::IGraphics*()>;
using LayoutEditorFunction = std::function<void(iplug::igraphics::IGraphics*)>;

// A new graphics window for plugin's editor: 194 x 527 at 60 frames and draw scale 1.0,
// with the module's handle for its resources. The caller owns it. GUI thread; allocates.
iplug::igraphics::IGraphics* CreateEditorGraphics(VUNO* plugin);
