// The editor's graphics object: logical size, draw scale and its range, screen scale, the
// controls it owns, the routing of mouse events to them, the editor's parameter gestures,
// the pictures and fonts taken from the module's resources, and the drawing API that controls
// draw with (NanoVG on OpenGL 2). IGraphicsWin adds the platform window.
//
// Who implements what:
// - Everything here is implemented in IGraphics.cpp / IGraphicsDrawing.cpp /
//   IGraphicsResources.cpp, except the four entry points marked "controls" below, which
//   construct the toolkit's concrete controls (IBitmapControl, ICornerResizerControl,
//   IBubbleControl) and are implemented next to those controls. They attach what they build
//   through the generic AttachBackground / AttachCornerResizer / AttachBubbleControl.
//
// Threads: the GUI thread (the host's, which pumps the window) runs events and drawing. The
// host thread may resize the editor and send values to the controls (a state restore). Both
// hold the editor lock of the delegate while they touch this object (IGEditorDelegate).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphicsStructs.h"
#include "Win32.h"

struct NVGcontext;

namespace iplug
{
namespace igraphics
{

class IGEditorDelegate;

class IGraphics
{
public:
  // The host's side of the view (set by the AAX editor object once the window is open).
  // ParamMouseDownFunc: the click on a parameter control offered to the host first; true
  // when the host took it. ViewResizedFunc: the view's new size in window pixels.
  using ParamMouseDownFunc = std::function<bool(int paramIdx, const IMouseMod& mod)>;
  using ViewResizedFunc = std::function<void(int windowWidth, int windowHeight)>;

  // GUI thread; allocates. width/height: logical size; scale: the draw scale, which also
  // fixes the draw-scale range (half to double it).
  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  // Deletes every control, the corner handle and the bubbles, and the pictures.
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Geometry -------------------------------------------------------------------------
  int Width() const { return mSurfaceWidth; } // logical (unscaled) pixels
  int Height() const { return mSurfaceHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; } // window px per logical px
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  int FPS() const { return mFPS; }
  // Window size in platform pixels: the logical size times the draw scale, truncated, times
  // the screen scale, truncated again (at opening the screen scale is a whole number).
  int WindowWidth() const { return WindowLength(mSurfaceWidth); }
  int WindowHeight() const { return WindowLength(mSurfaceHeight); }

  // The draw scale limited to the range; a scale that is not finite or not positive gives
  // the current one, so that no NaN ever reaches a window size.
  float ClampDrawScale(float scale) const;

  // A resize asked for by the editor itself (the corner handle). GUI thread. Goes through
  // the delegate's ResizeEditorGraphics, which applies the size limits and the scale range.
  void Resize(int width, int height, float scale);
  // Applies an already limited geometry: the values change at once, every control is marked
  // dirty and told (OnResize); with resizePlatformWindow the window and the host's view
  // follow on the GUI thread's next pump. Called by IGEditorDelegate::ResizeEditorGraphics.
  void SetSizeAndScale(int width, int height, float scale, bool resizePlatformWindow);
  // GUI thread, drawing context current. A changed screen scale: the host is told the new
  // view size, the window is resized, every control fetches its pictures again, redraw.
  void SetScreenScale(float scale);

  // ---- Controls -------------------------------------------------------------------------
  // Takes ownership, appends to the control list, binds the control to this object and its
  // delegate, runs its attach hooks; returns the same control.
  IControl* AddControl(IControl* control, int tag = kNoTag, const char* group = "");
  // Takes ownership, inserts at index 0 (the background); the attach hooks run.
  IControl* AttachBackground(IControl* control);
  // Takes ownership of the corner handle unless one is attached already (then the new one
  // is deleted and the old one returned). Sets the resize mode and mRelayoutOnResize.
  IControl* AttachCornerResizer(IControl* control, EUIResizerMode sizeMode, bool layoutOnResize);
  // Takes ownership of a value bubble, kept apart from the control list and drawn on top.
  IControl* AttachBubbleControl(IControl* control);

  // controls: a corner handle in the bottom-right corner (ICornerResizerControl).
  void AddCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor, float size);
  // controls: the picture as one frame in an IBitmapControl at its size, at index 0.
  void AddBackgroundBitmap(const char* name);
  // controls: one IBubbleControl drawn with the text style.
  void AddValueBubble(const IText& text = DEFAULT_TEXT);
  // controls: shows the first bubble with str anchored at (x, y), for the caller.
  void ShowBubbleControl(IControl* caller, float x, float y, const char* str,
                         EDirection dir = EDirection::Horizontal,
                         IRECT minimumContentBounds = IRECT());

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int index) const; // null outside 0..NControls()-1
  IControl* GetCornerResizer() const { return mCornerResizer.get(); }
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }
  IControl* GetBubbleControl(int index) const; // null outside the range
  // The controls, then the corner handle, then the bubbles.
  void ForAllControls(const std::function<void(IControl&)>& func) const;
  void SetAllControlsDirty();
  bool IsDirty() const; // any control to redraw
  // Frames drawn since the object was made (GUI thread).
  int NFramesDrawn() const { return mFramesDrawn; }
  EUIResizerMode GetResizerMode() const { return mGUISizeMode; }

  // ---- Pictures and fonts from the module's resources ----------------------------------
  // The picture "name" for targetScale (0: the smallest whole number not below the screen
  // scale), searched at the target, then 3, 2, 1 without the target; the first variant
  // found is decoded once and kept by this object. A missing picture gives an empty record.
  IBitmap LoadBitmapResource(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                             int targetScale = 0);
  // The same picture (name, frames, direction) looked up again for the current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  // A TrueType font from the resource fileName (type TTF), registered under fontID for text
  // styles. True when the resource was found; before the drawing context exists the font is
  // registered with it later.
  bool LoadFontResource(const char* fontID, const char* fileName);
  bool HasFont(const char* fontID) const;

  // ---- Drawing (GUI thread, inside a frame; nothing is drawn without a drawing context) -
  // Frame number frame (1 to N, limited) of the strip, scaled into dest. Pictures are sampled
  // nearest-neighbour and without edge antialiasing, so no row of a neighbouring frame
  // shows at draw scales 1.5 or 2.
  virtual void DrawBitmapFrame(const IBitmap& bitmap, const IRECT& dest, int frame);
  virtual void FillRect(const IColor& color, const IRECT& bounds);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius);
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                             float thickness = 1.0f);
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                            float y3);
  // Text in the style's font, size and colour, aligned inside bounds as the style says.
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds);
  // Width and height of str in the style, in logical pixels. Without a drawing context the
  // size is estimated from the font size (0.55 em per character, 1.2 em high).
  virtual void MeasureText(const IText& text, const char* str, float& width, float& height) const;

  // Pointer visibility while a control drags (the knobs hide it). Platform; base records it.
  virtual void HideMouseCursor(bool hide) { mCursorHidden = hide; }
  bool IsCursorHidden() const { return mCursorHidden; }

  // ---- Mouse routing (the platform calls these with logical coordinates; GUI thread) ----
  // A press: the corner handle, else the topmost control hit. On a parameter control the
  // click is first offered to the host (ParamMouseDownFunc); if the host takes it nothing
  // else happens. Otherwise the parameter is touched (BeginInformHostOfParamChangeFromUI),
  // the control takes the press and gets the drags and the release.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  // The release: to the control that took the press, then the touch ends
  // (EndInformHostOfParamChangeFromUI).
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  // Movement with a button held: to the control that took the press.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // A wheel step on a control: touched, changed and released at once.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Movement without a button: with mMouseOverEnabled, OnMouseOut to the control left and
  // OnMouseOver to the one entered (or the same one again as the pointer moves).
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  IControl* GetCapturedControl() const { return mMouseCapture; }
  IControl* GetMouseOverControl() const { return mMouseOver; }

  void SetHostViewHandlers(ParamMouseDownFunc paramMouseDown, ViewResizedFunc viewResized);

  // ---- Platform (IGraphicsWin) ---------------------------------------------------------
  // GUI thread. Opens the platform window inside parent and runs the layout; returns the
  // window. The base class has no platform window: it runs the layout and returns null.
  virtual void* OpenPlatformWindow(void* parent);
  virtual void ClosePlatformWindow() {}
  virtual void* GetWindow() const { return nullptr; }
  // GUI thread: handles the window's pending events, ticks and painting. Base: nothing.
  virtual void ProcessEvents() {}
  // Whether the system has a ready touch digitiser. None on this platform: false.
  virtual bool HasMultiTouchInput() const { return false; }
  // The module whose resources hold the pictures and fonts. Base: none.
  virtual HMODULE GetResourceModule() const { return nullptr; }

  IGEditorDelegate* GetDelegate() const { return mDelegate; }

  bool mMouseOverEnabled = false;  // tell controls when the pointer is over them
  bool mMultiTouchEnabled = false; // register the window for touch input
  bool mRelayoutOnResize = false;  // run the layout again after a resize (never here)

protected:
  // Draws one frame into the current drawing context when something is dirty (or always
  // with force), then clears the dirty flags. Returns true when a frame was drawn. Every
  // control is drawn in such a frame: the back buffer is not kept between swaps, so the
  // frame is drawn whole; only frames without a change are skipped.
  bool DrawFrame(bool force);
  // With the OpenGL context current: creates the drawing context, registers the fonts and
  // uploads the pictures found so far. False when NanoVG could not start.
  bool CreateDrawContext();
  // With the OpenGL context current: deletes the pictures' textures and the drawing context.
  void DestroyDrawContext();
  // The window should follow the geometry (set by SetSizeAndScale, done by the platform).
  bool TakePendingWindowResize();
  void TellHostViewSize();
  void DeleteAllControls();

  int WindowLength(int logical) const
  {
    return static_cast<int>(static_cast<float>(static_cast<int>(logical * mDrawScale)) *
                            mScreenScale);
  }

  IGEditorDelegate* mDelegate;
  int mSurfaceWidth;
  int mSurfaceHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.0f;
  EUIResizerMode mGUISizeMode = EUIResizerMode::Scale;
  bool mCursorHidden = false;
  bool mPendingWindowResize = false;
  int mFramesDrawn = 0;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<IControl> mCornerResizer;
  std::vector<std::unique_ptr<IControl>> mBubbleControls;
  IControl* mMouseCapture = nullptr; // the control that took the press
  IControl* mMouseOver = nullptr;    // the control under the pointer
  int mTouchedParam = kNoParameter;  // the parameter touched by the press

  ParamMouseDownFunc mHostParamMouseDown;
  ViewResizedFunc mHostViewResized;

  NVGcontext* mVG = nullptr;

private:
  IControl* BindControl(IControl* control, int tag, const char* group);

  struct FontResource
  {
    const void* mData;
    int mSize;
    int mHandle; // NanoVG font handle, -1 until registered
  };
  struct StoredBitmap
  {
    std::unique_ptr<APIBitmap> mBitmap;
    const void* mData = nullptr; // the PNG in the module's resources
    int mSize = 0;
  };
  APIBitmap* FindOrLoadBitmap(const char* name, int targetScale);
  void UploadBitmap(StoredBitmap& stored);

  // The picture store: one picture per resource variant (key: the variant's resource name
  // in capitals), uploaded to the drawing context once there is one.
  std::map<std::string, StoredBitmap> mBitmapStore;
  std::map<std::string, FontResource> mFonts; // by font identifier
};

} // namespace igraphics
} // namespace iplug
