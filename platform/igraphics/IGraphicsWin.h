// The editor's platform window: a child window inside the host's parent window, drawn with
// OpenGL 2 through NanoVG. Here the window is an X11 window with a GLX context (the HWND
// carries the X window id), on its own connection to the display.
//
// Where its events run: on the host's GUI thread, when the host pumps the editor (the AAX
// editor object's TimerWakeup calls ProcessEvents). The host calls that as often as its own
// loop turns, at least at the display rate. A tick thread, one per open window, posts a tick
// to the window about 60 times a second (X11 gives no vertical-blank signal here); the
// pump handles the newest pending tick once (DisplayTick) and draws the dirty controls.
//
// A host's print request (WindowPrint.h) is answered at the next tick with a frame read back
// from the window's back buffer, which holds the whole window: one larger than the screen is
// printed whole.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

class IGraphicsWin : public IGraphics
{
public:
  // GUI thread; allocates. No window until OpenPlatformWindow.
  IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  // Closes the window if it is open.
  ~IGraphicsWin() override;

  // GUI thread. Queries the parent's scale (QueryWindowScale), creates the child window of
  // WindowWidth() x WindowHeight() at the truncated scale, creates the OpenGL context and
  // makes it current, creates the drawing context, sets the screen scale to the truncated
  // value, runs the layout, and starts the ticks. A null parent, or no display to connect
  // to, opens no window: the layout runs without a drawing context and null is returned.
  void* OpenPlatformWindow(void* parent) override;
  // GUI thread. Stops the ticks, releases the pictures' textures, the drawing context, the
  // OpenGL context, the window and the connection.
  void ClosePlatformWindow() override;
  void* GetWindow() const override { return mWindow; }
  // GUI thread: every pending event of the window (input, exposure, ticks), then a pending
  // resize, then the tick's work and a frame when something changed.
  void ProcessEvents() override;
  void HideMouseCursor(bool hide) override;
  HMODULE GetResourceModule() const override { return mModuleHandle; }

  // Whether the window holds the mouse (a button went down in it and is not yet released).
  bool IsMouseCaptured() const { return mCaptured; }
  // Display ticks handled so far (ticks that piled up count once).
  int NDisplayTicks() const { return mDisplayTicks; }

  HINSTANCE mModuleHandle = nullptr; // the module whose resources hold the pictures and font

private:
  // The tick's work: with the mouse not captured, the window's scale is read again and a
  // change applied at once; then the dirty controls are drawn.
  void DisplayTick();
  // Answers a print request: a whole frame into a new pixmap, and the reply to the requester.
  void Print();
  // Draws a whole frame of width x height, reads it back from the back buffer (top row first,
  // 0xAARRGGBB) and shows it. Empty when it cannot. Drawing context current.
  std::vector<uint32_t> DrawAndRead(int width, int height);
  void HandleEvent(void* xevent);
  void Paint(bool force);
  void ApplyWindowSize();
  void StartTicks();
  void StopTicks();
  void TickThread();
  bool MakeCurrent();

  HWND mWindow = nullptr;     // the child window (X window id)
  HWND mParent = nullptr;     // the host's window
  void* mDisplay = nullptr;   // Display*: this window's own connection
  void* mGLContext = nullptr; // GLXContext
  unsigned long mColormap = 0;
  unsigned long mBlankCursor = 0;
  unsigned long mTickAtom = 0;
  unsigned long mPrintRequestAtom = 0;
  unsigned long mPrintReplyAtom = 0;
  unsigned long mPrintRequester = 0; // the window to answer; 0 without a pending request
  unsigned long mPrintPixmap = 0;    // the last print's pixels
  bool mCaptured = false;            // capture, tracked by the window itself (X has no query)
  int mButtonsDown = 0;
  float mLastX = 0.0f; // the pointer's last logical position, for drag deltas
  float mLastY = 0.0f;
  bool mTickPending = false; // a tick arrived since the last DisplayTick
  int mDisplayTicks = 0;
  bool mExposed = false; // the window needs a full frame

  // Tick thread: posts ClientMessage ticks through its own connection.
  std::thread mTickThread;
  std::string mTickDisplayName; // the display the window is on
  std::mutex mTickMutex;
  std::condition_variable mTickWake;
  bool mTickStop = false;
};

} // namespace igraphics
} // namespace iplug

// The window scale for a window: defined by the plug-in (its editor code), called by the
// window's opening with the parent window and by every display tick with its own window.
// GUI thread.
float QueryWindowScale(HWND window);
