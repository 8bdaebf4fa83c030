// The base of every control of the editor: a rectangle, an optional parameter binding with a
// normalised value, a dirty flag, an action function, and the mouse and drawing hooks that
// the graphics object calls. All of it runs on the GUI thread, with the editor lock held
// (see IGEditorDelegate), except where a comment says otherwise.
#pragma once

#include <functional>

#include "IGraphicsStructs.h"

namespace iplug
{
class IParam;

namespace igraphics
{

class IGraphics;
class IGEditorDelegate;

class IControl
{
public:
  // Runs after every value change that a gesture makes on the control (SetDirty(true)).
  using IActionFunction = std::function<void(IControl*)>;

  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter,
                    IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Drawing, with the drawing context current; coordinates are logical pixels.
  virtual void Draw(IGraphics& g) = 0;

  // Mouse hooks; x and y are logical pixels of the editor. A drag and the mouse-up go to the
  // control that took the mouse-down, wherever the pointer is.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  // d: notches, positive away from the user.
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  // Only while the graphics object's mMouseOverEnabled is set.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseOut() {}

  // Attach hooks, run by IGraphics::AddControl (and for the corner handle and bubbles) once
  // the control knows its graphics object: OnInit first, then OnAttached.
  virtual void OnInit() {}
  virtual void OnAttached() {}
  // The screen scale changed: fetch pictures again (IGraphics::GetScaledBitmap).
  virtual void OnRescale() {}
  // The editor's size or draw scale changed.
  virtual void OnResize() {}

  virtual bool IsHit(float x, float y) const { return mRECT.Contains(x, y); }

  // A value from the plug-in side (host automation, a restore, the editor opening): set and
  // redrawn, no action function, nothing sent back. Any thread holding the editor lock.
  virtual void SetValueFromDelegate(double normalizedValue);
  // A value from a gesture: set, then SetDirty(true).
  virtual void SetValueFromUserInput(double normalizedValue);

  // Marks the control for redrawing. With triggerAction (a gesture changed the value): a
  // bound parameter is set through the delegate's SetParamValueFromEditor, then the action
  // function runs.
  void SetDirty(bool triggerAction = true);
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  double GetValue() const { return mValue; }
  void SetValue(double normalizedValue); // limited to 0..1; no redraw, no action

  int GetParamIdx() const { return mParamIdx; }
  // The bound parameter, or null.
  const IParam* GetParam() const;

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup; }

  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool IsHidden() const { return mHide; }
  void Hide(bool hide);
  // A control that ignores the mouse is never hit (the value bubble is one).
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }

  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const;

  // Called by the graphics object when the control is added; not for controls' use.
  void SetGraphics(IGraphics* graphics, int tag, const char* group);
  void SetMouseIsOver(bool over) { mMouseIsOver = over; }

  IActionFunction mActionHandler; // run after gesture changes; may be empty

protected:
  IRECT mRECT;
  int mParamIdx = kNoParameter;
  double mValue = 0.0; // normalised 0..1
  bool mDirty = true;  // a new control is drawn in the next frame
  bool mMouseIsOver = false;
  bool mHide = false;
  bool mIgnoreMouse = false;
  int mTag = kNoTag;
  const char* mGroup = "";
  IGraphics* mGraphics = nullptr;
};

} // namespace igraphics
} // namespace iplug
