// The editor delegate of a plug-in with an IGraphics editor: makes the graphics object
// through the plug-in's make-graphics function, lays it out through its layout function,
// keeps the editor's geometry while it is closed, and carries that geometry in the state.
#pragma once

#include <functional>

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

  // Host GUI thread. Opens the editor inside the parent window; returns the child window.
  void* OpenEditorWindow(void* parent);
  // Host GUI thread. Keeps the geometry and deletes the graphics object.
  void CloseEditorWindow();

  // Limits width and height to the size limits and the scale to the editor's scale range;
  // does nothing more when all three are the current ones.
  void ResizeEditorGraphics(int width, int height, float scale, bool resizePlatformWindow);

  bool SerializeEditorGeometry(StateBuffer& data) const override;
  int UnserializeEditorGeometry(const StateBuffer& data, int startPos) override;

  IGraphics* GetUI() const { return mGraphics; }

  MakeGraphicsFunc mGraphicsFactory; // returns the editor's new graphics object
  LayoutFunc mLayoutHandler;         // lays the controls out on a new graphics object

  // Geometry to restore at the next opening, while no editor is open.
  int mKeptWidth = 0;
  int mKeptHeight = 0;
  float mKeptScale = 0.0f;

protected:
  IGraphics* BuildEditorGraphics();
  void RunEditorLayout();

  IGraphics* mGraphics = nullptr; // the open editor, or null
};

} // namespace igraphics
} // namespace iplug
