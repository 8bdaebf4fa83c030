#include "IGraphicsWin.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "IGEditorDelegate.h"
#include "WindowPrint.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace iplug
{
namespace igraphics
{

namespace
{
Display* AsDisplay(void* display)
{
  return static_cast<Display*>(display);
}
Window AsWindow(HWND window)
{
  return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}
HWND AsHWND(Window window)
{
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

constexpr auto kTickPeriod = std::chrono::microseconds(1000000 / 60);

// Buttons and modifier keys from an X event's state (the state before the event).
IMouseMod ModifiersOf(unsigned int state)
{
  IMouseMod mod;
  mod.L = state & Button1Mask;
  mod.R = state & Button3Mask;
  mod.S = state & ShiftMask;
  mod.C = state & ControlMask;
  mod.A = state & Mod1Mask;
  return mod;
}
} // namespace

IGraphicsWin::IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphics(delegate, width, height, fps, scale)
{
}

IGraphicsWin::~IGraphicsWin()
{
  ClosePlatformWindow();
}

void* IGraphicsWin::OpenPlatformWindow(void* parent)
{
  if (mWindow) return mWindow;
  const float queried = parent ? QueryWindowScale(static_cast<HWND>(parent)) : 1.0f;
  // The window opens at the whole part of the scale (at least 1: a window never has size 0);
  // the first tick applies the exact value.
  mScreenScale = static_cast<float>(std::max(1, static_cast<int>(queried)));

  // The host's window is on the display the process was started on (DISPLAY): a window id
  // carries no display of its own.
  Display* display = parent ? XOpenDisplay(nullptr) : nullptr;
  if (!display) return IGraphics::OpenPlatformWindow(parent); // no platform window: layout only

  int attributes[] = {GLX_RGBA,
                      GLX_DOUBLEBUFFER,
                      GLX_RED_SIZE,
                      8,
                      GLX_GREEN_SIZE,
                      8,
                      GLX_BLUE_SIZE,
                      8,
                      GLX_ALPHA_SIZE,
                      8,
                      GLX_STENCIL_SIZE,
                      8,
                      None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual)
  {
    XCloseDisplay(display);
    return IGraphics::OpenPlatformWindow(parent);
  }
  const Window parentWindow = AsWindow(static_cast<HWND>(parent));
  mDisplay = display;
  mParent = static_cast<HWND>(parent);
  mColormap = XCreateColormap(display, parentWindow, visual->visual, AllocNone);
  XSetWindowAttributes windowAttributes{};
  windowAttributes.colormap = mColormap;
  windowAttributes.border_pixel = 0;
  windowAttributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                PointerMotionMask | LeaveWindowMask | StructureNotifyMask;
  const Window window = XCreateWindow(
      display, parentWindow, 0, 0, static_cast<unsigned>(std::max(1, WindowWidth())),
      static_cast<unsigned>(std::max(1, WindowHeight())), 0, visual->depth, InputOutput,
      visual->visual, CWColormap | CWBorderPixel | CWEventMask, &windowAttributes);
  mWindow = AsHWND(window);
  mGLContext = glXCreateContext(display, visual, nullptr, True);
  XFree(visual);
  mTickAtom = XInternAtom(display, "IPLUG_DISPLAY_TICK", False);
  mPrintRequestAtom = XInternAtom(display, kPrintRequestAtom, False);
  mPrintReplyAtom = XInternAtom(display, kPrintReplyAtom, False);

  // An invisible pointer for controls that hide it while they drag.
  static const char kNoBits[1] = {0};
  XColor black{};
  const Pixmap empty = XCreateBitmapFromData(display, window, kNoBits, 1, 1);
  mBlankCursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);

  XMapWindow(display, window);
  XSync(display, False);
  if (mGLContext && MakeCurrent()) CreateDrawContext();

  // The layout runs with the drawing context current and the screen scale set.
  mDelegate->RunEditorLayout();
  // Touch input would be registered here when the layout enabled it; this platform has no
  // digitiser, so HasMultiTouchInput() is false and mMultiTouchEnabled stays false.
  mExposed = true;
  StartTicks();
  return mWindow;
}

void IGraphicsWin::ClosePlatformWindow()
{
  StopTicks();
  if (!mDisplay) return;
  Display* display = AsDisplay(mDisplay);
  if (mGLContext)
  {
    if (MakeCurrent()) DestroyDrawContext();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, static_cast<GLXContext>(mGLContext));
  }
  if (mBlankCursor) XFreeCursor(display, mBlankCursor);
  if (mPrintPixmap) XFreePixmap(display, mPrintPixmap);
  XDestroyWindow(display, AsWindow(mWindow));
  XFreeColormap(display, mColormap);
  XCloseDisplay(display);
  mDisplay = nullptr;
  mGLContext = nullptr;
  mWindow = nullptr;
  mParent = nullptr;
  mBlankCursor = 0;
  mPrintPixmap = 0;
  mPrintRequester = 0;
  mColormap = 0;
  mCaptured = false;
  mButtonsDown = 0;
}

bool IGraphicsWin::MakeCurrent()
{
  // Every pump makes this window's context current again: the host, or another editor on
  // the same thread, may have made its own current since.
  return mGLContext && glXMakeCurrent(AsDisplay(mDisplay), AsWindow(mWindow),
                                      static_cast<GLXContext>(mGLContext));
}

void IGraphicsWin::ProcessEvents()
{
  std::lock_guard<std::recursive_mutex> lock(mDelegate->GetEditorLock());
  if (!mDisplay) return;
  Display* display = AsDisplay(mDisplay);
  while (XPending(display))
  {
    XEvent event;
    XNextEvent(display, &event);
    HandleEvent(&event);
  }
  if (TakePendingWindowResize()) ApplyWindowSize();
  if (mTickPending)
  {
    mTickPending = false; // ticks that piled up count once: only the newest matters
    DisplayTick();
  }
  else if (mExposed)
  {
    Paint(true);
  }
}

void IGraphicsWin::DisplayTick()
{
  ++mDisplayTicks;
  if (!mCaptured)
  {
    const float scale = QueryWindowScale(mWindow);
    if (scale != mScreenScale && MakeCurrent())
    {
      SetScreenScale(scale); // every control fetches its pictures again
      if (TakePendingWindowResize()) ApplyWindowSize();
    }
  }
  if (mPrintRequester) Print();
  Paint(false);
}

void IGraphicsWin::Print()
{
  Display* display = AsDisplay(mDisplay);
  const Window window = AsWindow(mWindow);
  const int width = std::max(1, WindowWidth());
  const int height = std::max(1, WindowHeight());
  std::vector<uint32_t> pixels;
  if (MakeCurrent()) pixels = DrawAndRead(width, height);

  if (mPrintPixmap) XFreePixmap(display, mPrintPixmap);
  mPrintPixmap = 0;
  if (!pixels.empty())
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    mPrintPixmap =
        XCreatePixmap(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      static_cast<unsigned>(attributes.depth));
    XImage* image =
        XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                     0, reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                     static_cast<unsigned>(height), 32, width * 4);
    if (image)
    {
      const uint16_t probe = 1; // the pixels are in this machine's byte order
      image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
      const GC gc = XCreateGC(display, mPrintPixmap, 0, nullptr);
      XPutImage(display, mPrintPixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
      XFreeGC(display, gc);
      image->data = nullptr; // the vector's
      XDestroyImage(image);
    }
  }
  // The pixels are in the pixmap before the requester hears of it.
  XSync(display, False);
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.window = mPrintRequester;
  reply.xclient.message_type = mPrintReplyAtom;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(mPrintPixmap);
  reply.xclient.data.l[1] = width;
  reply.xclient.data.l[2] = height;
  XSendEvent(display, mPrintRequester, False, NoEventMask, &reply);
  XFlush(display);
  mPrintRequester = 0;
  mExposed = pixels.empty(); // the window shows the printed frame
}

std::vector<uint32_t> IGraphicsWin::DrawAndRead(int width, int height)
{
  std::vector<uint32_t> pixels;
  while (glGetError() != GL_NO_ERROR)
  {
  }
  if (!DrawFrame(true)) return pixels;
  // The back buffer holds the whole window, whatever part of it the screen shows.
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  glXSwapBuffers(AsDisplay(mDisplay), AsWindow(mWindow));
  if (glGetError() != GL_NO_ERROR)
  {
    pixels.clear();
    return pixels;
  }
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) // OpenGL's rows go up
    std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(top) * width,
                     pixels.begin() + static_cast<ptrdiff_t>(top + 1) * width,
                     pixels.begin() + static_cast<ptrdiff_t>(bottom) * width);
  return pixels;
}

void IGraphicsWin::Paint(bool force)
{
  if (!MakeCurrent()) return;
  if (DrawFrame(force || mExposed)) glXSwapBuffers(AsDisplay(mDisplay), AsWindow(mWindow));
  mExposed = false;
}

void IGraphicsWin::ApplyWindowSize()
{
  TellHostViewSize();
  XResizeWindow(AsDisplay(mDisplay), AsWindow(mWindow),
                static_cast<unsigned>(std::max(1, WindowWidth())),
                static_cast<unsigned>(std::max(1, WindowHeight())));
  XFlush(AsDisplay(mDisplay));
  mExposed = true;
}

void IGraphicsWin::HandleEvent(void* xevent)
{
  XEvent& event = *static_cast<XEvent*>(xevent);
  const float scale = GetTotalScale();
  switch (event.type)
  {
  case Expose:
    if (event.xexpose.count == 0) mExposed = true;
    break;
  case ClientMessage:
    if (event.xclient.message_type == mTickAtom) mTickPending = true;
    if (event.xclient.message_type == mPrintRequestAtom)
      mPrintRequester = static_cast<unsigned long>(event.xclient.data.l[0]);
    break;
  case ButtonPress:
  {
    const float x = event.xbutton.x / scale;
    const float y = event.xbutton.y / scale;
    IMouseMod mod = ModifiersOf(event.xbutton.state);
    const unsigned button = event.xbutton.button;
    if (button == Button4 || button == Button5)
    {
      OnMouseWheel(x, y, mod, button == Button4 ? 1.0f : -1.0f);
      break;
    }
    if (button < Button1 || button > Button3) break;
    mod.L = mod.L || button == Button1;
    mod.R = mod.R || button == Button3;
    mButtonsDown |= 1 << button;
    mCaptured = true; // X's automatic grab sends us the pointer until the release
    mLastX = x;
    mLastY = y;
    OnMouseDown(x, y, mod);
    break;
  }
  case ButtonRelease:
  {
    const unsigned button = event.xbutton.button;
    if (button < Button1 || button > Button3) break;
    const float x = event.xbutton.x / scale;
    const float y = event.xbutton.y / scale;
    mButtonsDown &= ~(1 << button);
    if (mButtonsDown == 0) mCaptured = false;
    OnMouseUp(x, y, ModifiersOf(event.xbutton.state));
    break;
  }
  case MotionNotify:
  {
    const float x = event.xmotion.x / scale;
    const float y = event.xmotion.y / scale;
    const IMouseMod mod = ModifiersOf(event.xmotion.state);
    if (mCaptured)
      OnMouseDrag(x, y, x - mLastX, y - mLastY, mod);
    else
      OnMouseOver(x, y, mod);
    mLastX = x;
    mLastY = y;
    break;
  }
  case LeaveNotify:
    if (!mCaptured) OnMouseOut();
    break;
  default:
    break;
  }
}

void IGraphicsWin::HideMouseCursor(bool hide)
{
  IGraphics::HideMouseCursor(hide);
  if (!mDisplay) return;
  if (hide)
    XDefineCursor(AsDisplay(mDisplay), AsWindow(mWindow), mBlankCursor);
  else
    XUndefineCursor(AsDisplay(mDisplay), AsWindow(mWindow));
}

// ---- Ticks ------------------------------------------------------------------------------

void IGraphicsWin::StartTicks()
{
  mTickStop = false;
  mTickDisplayName = DisplayString(AsDisplay(mDisplay));
  mTickThread = std::thread([this] { TickThread(); });
}

void IGraphicsWin::StopTicks()
{
  if (!mTickThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mTickMutex);
    mTickStop = true;
  }
  mTickWake.notify_all();
  mTickThread.join();
}

// Tick thread: only posts. Xlib may not be initialised for threads, so this thread has its
// own connection and never touches the window's.
void IGraphicsWin::TickThread()
{
  Display* display = XOpenDisplay(mTickDisplayName.c_str());
  if (!display) return;
  const Window window = AsWindow(mWindow);
  const Atom tickAtom = mTickAtom;
  auto next = std::chrono::steady_clock::now();
  long sequence = 0;
  std::unique_lock<std::mutex> lock(mTickMutex);
  while (!mTickStop)
  {
    next += kTickPeriod;
    if (mTickWake.wait_until(lock, next, [this] { return mTickStop; })) break;
    XEvent tick{};
    tick.xclient.type = ClientMessage;
    tick.xclient.window = window;
    tick.xclient.message_type = tickAtom;
    tick.xclient.format = 32;
    tick.xclient.data.l[0] = ++sequence;
    XSendEvent(display, window, False, NoEventMask, &tick);
    XFlush(display);
  }
  lock.unlock();
  XCloseDisplay(display);
}

} // namespace igraphics
} // namespace iplug
