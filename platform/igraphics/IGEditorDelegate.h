// The editor delegate of a plug-in with an IGraphics editor: makes the graphics object
// through the plug-in's make-graphics function, lays it out through its layout function,
// keeps the editor's geometry while it is closed, carries that geometry in the state, and
// hands parameter values to the controls.
//
// Thread safety: the editor lock (one recursive mutex per plug-in) guards mGraphics, the
// kept geometry and everything inside the graphics object. The GUI thread holds it while it
// opens, closes, handles the window's events and draws; the host thread holds it while a
// state save reads the geometry, a restore resizes the editor, and values reach the
// controls (SendParameterValueFromDelegate). A resize made on the host thread changes the
// logical size and scale at once; the platform window and the host's view follow on the GUI
// thread's next pump, so no window call is made off the GUI thread. The host-thread paths
// never call out to the host while they hold the lock.
#pragma once

#include <functional>
#include <mutex>

#include "IEditorDelegate.h"

namespace iplug
{
namespace igraphics
{

class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutFunc = std::function<void(IGraphics*)>;

  explicit IGEditorDelegate(int nParams);
  // Deletes an editor that is still open (closing its window), then the two functions.
  ~IGEditorDelegate() override;

  // Host GUI thread; allocates. Builds the graphics object (none: no editor, returns null),
  // applies the kept geometry when width, height and scale are all non-zero, opens the
  // platform window inside parent (which runs the layout), then sends every parameter's
  // value to the controls. Returns the child window (null for a null parent: no platform
  // window, the graphics object alone, as tests use it).
  void* OpenEditorWindow(void* parent);
  // Host GUI thread. Keeps width, height and draw scale, closes the window and deletes the
  // graphics object. Nothing when no editor is open.
  void CloseEditorWindow();

  // Any thread. Width and height limited to the configuration's size limits, the scale to
  // the editor's draw-scale range (a non-finite or non-positive scale keeps the current
  // one); nothing more when all three equal the current ones; otherwise the editor takes the
  // new geometry (the window follows when resizePlatformWindow). Nothing without an editor.
  void ResizeEditorGraphics(int width, int height, float scale, bool resizePlatformWindow);

  // Any thread. The value (normalised, or the parameter's own value) to every control bound
  // to paramIdx. Nothing without an editor.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  // Host thread. Width, height and draw scale of the open editor, else the kept ones.
  bool SerializeEditorGeometry(StateBuffer& data) const override;
  // Host thread. Resizes an open editor (all three non-zero) or keeps the values.
  int UnserializeEditorGeometry(const StateBuffer& data, int startPos) override;

  // GUI thread (inside the window's opening). Runs mLayoutHandler on the graphics object.
  void RunEditorLayout();

  IGraphics* GetUI() const { return mGraphics; }
  // The editor lock; see above. Recursive: the GUI thread may re-enter through the host.
  std::recursive_mutex& GetEditorLock() const { return mEditorLock; }

  MakeGraphicsFunc mGraphicsFactory; // returns the editor's new graphics object
  LayoutFunc mLayoutHandler;         // lays the controls out on a new graphics object

  // Geometry to restore at the next opening, while no editor is open.
  int mKeptWidth = 0;
  int mKeptHeight = 0;
  float mKeptScale = 0.0f;

protected:
  // Host GUI thread. Calls mGraphicsFactory when no graphics object exists.
  IGraphics* BuildEditorGraphics();
  // Every parameter's current value to its controls. Editor lock held.
  void SendAllParameterValuesToUI();

  IGraphics* mGraphics = nullptr; // the open editor, or null
  mutable std::recursive_mutex mEditorLock;
};

} // namespace igraphics
} // namespace iplug
