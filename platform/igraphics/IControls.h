// The toolkit's concrete controls: picture controls drawn from film strips (a plain picture,
// a knob, a switch), the value bubble with the action function that shows it, and the corner
// handle that scales the editor. All of them run on the GUI thread with the editor lock held,
// like every control (IControl.h); SetValueFromDelegate may also come from the host thread
// under that lock.
#pragma once

#include <string>

#include "IControl.h"
#include "IGraphicsStructs.h"

namespace iplug
{
namespace igraphics
{

// The frame (1 to nFrames) that shows a normalised value: 1 for fewer than two frames, else
// the nearest of the evenly spread frames, int(v x (N - 1) + 0.5) + 1 limited to 1..N.
int FrameForValue(double normalizedValue, int nFrames);

// One frame of a picture, chosen by the value, drawn centred in the control's rectangle,
// which is (x, y) plus the size of one frame. Bound to a parameter or not (the background).
// A missing picture (no frames) gives an empty rectangle and draws nothing.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override;
  // The same picture again for the new screen scale.
  void OnRescale() override;

  const IBitmap& GetBitmap() const { return mBitmap; }
  // The frame that Draw shows for the current value.
  int GetFrame() const { return FrameForValue(GetValue(), mBitmap.N()); }

protected:
  IBitmap mBitmap;
};

// A film-strip knob. A drag changes the normalised value by the pointer's movement along the
// direction (upwards or rightwards increasing) divided by the control's length in that
// direction and by the gearing; Shift or Ctrl make it ten times finer. The pointer is hidden
// while the button is held. A wheel notch changes the value by 0.01 (0.001 with Shift or
// Ctrl). A value bubble shown for a wheel step stays until the pointer leaves the knob; one
// shown for a drag goes when the button is released.
class IBKnobControl : public IBitmapControl
{
public:
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineFactor = 10.0; // Shift or Ctrl
  static constexpr double kWheelStep = 0.01;  // per notch; divided by kFineFactor when fine

  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseOut() override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

private:
  // Adds delta to the value (limited to 0..1); a change is a gesture (SetDirty(true)).
  void ChangeValueBy(double delta);

  EDirection mDirection;
  double mGearing;
};

// A film-strip switch: a press advances the value by 1 / (N - 1) and wraps to 0 past 1.001,
// so a two-frame switch toggles between 0 and 1 and draws frame 1 for 0, frame 2 for 1. A
// value bubble shown by the press goes when the button is released.
class IBSwitchControl : public IBitmapControl
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
};

// The value bubble: a text in a rounded box, shown for a control while its gesture lasts and
// drawn on top of everything. It never takes the mouse. Hidden until shown.
class IBubbleControl : public IControl
{
public:
  static constexpr float kCornerRadius = 5.0f;
  static constexpr float kPadding = 4.0f; // between the text and the outline, each side

  explicit IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                          const IColor& outlineColor = COLOR_BLACK,
                          float cornerRadius = kCornerRadius);

  void Draw(IGraphics& g) override;

  // Shows str for caller. The box holds the text with padding and is at least as large as
  // minimumContentBounds. Vertical: the box sits above (x, y), centred on x; Horizontal: to
  // the right of (x, y), centred on y. Either way it is moved inside the editor.
  void ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                  const IRECT& minimumContentBounds);
  // Hides the bubble when it is showing for caller.
  void HideBubble(const IControl* caller);

  const std::string& GetString() const { return mString; }
  IControl* GetCaller() const { return mCaller; }
  const IText& GetText() const { return mText; }
  const IColor& GetFillColor() const { return mFillColor; }
  const IColor& GetOutlineColor() const { return mOutlineColor; }
  float GetCornerRadius() const { return mCornerRadius; }

private:
  IText mText;
  IColor mFillColor;
  IColor mOutlineColor;
  float mCornerRadius;
  std::string mString;
  IControl* mCaller = nullptr; // the control the bubble is showing for
};

// Hides every value bubble of g that is showing for caller (the end of caller's gesture).
void HideBubblesOf(IGraphics& g, const IControl* caller);

// The action function of a parameter control: shows the first value bubble with the bound
// parameter's display text (a blank and the unit label follow when the label is not empty),
// anchored at the horizontal centre of the control's top edge, at least 50 x 20. Nothing for
// a control without a parameter.
void ShowValueBubbleAction(IControl* caller);

// The corner handle: a size x size square less one pixel at each outer edge, in the
// editor's bottom-right corner ((w - size + 1, h - size + 1) to (w - 1, h - 1)), drawn as the
// triangle of its lower-right half: in the drag colour while dragged, else the mouse-over
// colour while the pointer is over it, else the normal colour. In the scaling mode a drag
// sets the draw scale to the current one times the smaller of x / x0 and y / y0 (the
// pointer's logical position now and at the press), through IGraphics::Resize, which limits
// it to the range. The logical size stays; the sizing mode is not supported (drags do
// nothing in it).
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Follows the editor's logical size.
  void OnResize() override;

  bool IsDragging() const { return mDragging; }
  // The colour Draw uses now.
  const IColor& GetCurrentColor() const;
  float GetSize() const { return mSize; }

private:
  static IRECT HandleRect(const IRECT& graphicsBounds, float size);

  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mDragging = false;
  bool mHovered = false;
  float mPressX = 0.0f; // logical position of the press
  float mPressY = 0.0f;
};

} // namespace igraphics
} // namespace iplug
