// An in-process host for the editor in a real X window: a Xvfb display of its own, a host
// window, a view container around it, a VUNO instance initialised with a recording host, and
// the editor object the effect's GUI procedure makes. The test pumps the editor from its own
// thread as a host's GUI loop does, gives it real input through XTest, and reads the view's
// pixels back from the X server. Every wait is for a condition (a frame drawn, ticks handled,
// an event handled, a size or picture on the X server), bounded by kWaitBound.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_IEffectGUI.h"
#include "FrameworkComponent.h"
#include "IGraphicsWin.h"
#include "IPlugAAX_Procs.h"
#include "InstanceContext.h"
#include "TestImage.h"
#include "User32.h"
#include "VUNO.h"
#include "WaitUntil.h"
#include "XvfbDisplay.h"

// X11 last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vuno_test
{

// The host's side of the view: its parent window, the sizes the view asked for, and the
// parameter clicks offered to it (taken when told so).
class TestViewContainer final : public AAX_IViewContainer
{
public:
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override
  {
    if (!out) return ACF_E_INVALIDARG;
    *out = nullptr;
    if (iid != IID_IACFUnknown && iid != IID_AAX_IViewContainer) return ACF_E_NOINTERFACE;
    *out = static_cast<AAX_IViewContainer*>(this);
    AddRef();
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return ++mReferences; }
  acfUInt32 Release() override { return --mReferences; } // owned by the test
  int32_t GetType() override { return AAX_eViewContainer_Type_HWND; }
  void* GetPtr() override { return mParent; }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    mViewSizes.push_back(size);
    return AAX_SUCCESS;
  }
  AAX_Result HandleParameterMouseDown(AAX_CParamID paramID, uint32_t modifiers) override
  {
    mParamMouseDowns.emplace_back(paramID, modifiers);
    return mTakeParamClicks ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
  }

  void* mParent = nullptr;
  bool mTakeParamClicks = false;
  acfUInt32 mReferences = 0;
  std::vector<AAX_Point> mViewSizes;
  std::vector<std::pair<std::string, uint32_t>> mParamMouseDowns;
};

class EditorWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sXvfb = new XvfbDisplay(); }
  static void TearDownTestSuite()
  {
    delete sXvfb;
    sXvfb = nullptr;
  }

  void SetUp() override
  {
    if (!sXvfb->Available()) GTEST_SKIP() << sXvfb->Reason();
    mDisplay = XOpenDisplay(sXvfb->Name().c_str());
    ASSERT_NE(mDisplay, nullptr);
    mParent =
        XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 800, 1100, 0, 0, 0x404040);
    XMapWindow(mDisplay, mParent);
    XSync(mDisplay, False);
    mContainer.mParent = reinterpret_cast<void*>(static_cast<uintptr_t>(mParent));

    gModuleHandle = TestImage();
    mPlugin = new VUNO(iplug::HostInstanceInfo{});
    mPlugin->AddRef(); // the host's reference
    mHost.Attach(mPlugin);
    ASSERT_EQ(mPlugin->Initialize(&mHost), AAX_SUCCESS);
    mGUI = CreateEffectGuiProc();
    ASSERT_NE(mGUI, nullptr);
    mGUI->AddRef();
    ASSERT_EQ(mGUI->Initialize(static_cast<AAX_IEffectParameters*>(mPlugin)), AAX_SUCCESS);
  }

  void TearDown() override
  {
    if (mGUI)
    {
      mGUI->SetViewContainer(nullptr);
      mGUI->Uninitialize();
      mGUI->Release();
    }
    if (mPlugin)
    {
      mPlugin->Uninitialize();
      mPlugin->Release();
    }
    if (mDisplay)
    {
      XDestroyWindow(mDisplay, mParent);
      XCloseDisplay(mDisplay);
    }
  }

  // The host gives its window a DPI, as the window system would for the screen it is on.
  void SetParentDpi(uint32_t dpi)
  {
    const Atom property = XInternAtom(mDisplay, win32::kDpiWindowProperty, False);
    const long value = static_cast<long>(dpi);
    XChangeProperty(mDisplay, mParent, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(mDisplay, False);
  }

  void OpenView() { ASSERT_EQ(mGUI->SetViewContainer(&mContainer), AAX_SUCCESS); }

  iplug::igraphics::IGraphicsWin* Graphics() const
  {
    return dynamic_cast<iplug::igraphics::IGraphicsWin*>(mPlugin->GetUI());
  }

  // One turn of the host's GUI loop: the editor object's and the instance's periodic calls.
  void PumpOnce()
  {
    mGUI->TimerWakeup();
    mPlugin->TimerWakeup();
  }
  // The GUI loop for a while, to keep the editor running beside another thread; never a wait
  // before a check (that is PumpUntil).
  void Pump(int milliseconds)
  {
    WaitUntil([] { return false; }, std::chrono::milliseconds(milliseconds),
              [this] { PumpOnce(); });
  }
  // Pumps until done() holds or the bound has passed; returns whether it held.
  bool PumpUntil(const std::function<bool()>& done,
                 int boundMilliseconds = static_cast<int>(kWaitBound.count()))
  {
    return WaitUntil(done, std::chrono::milliseconds(boundMilliseconds), [this] { PumpOnce(); });
  }

  // The open editor has drawn its first frame.
  void WaitForFirstFrame()
  {
    ASSERT_TRUE(PumpUntil([this] { return Graphics()->NFramesDrawn() > 0; }))
        << "the editor drew no frame";
  }
  // Pumps until the X server has the editor's window at this size. The editor resizes it
  // through its own connection, which a sync of ours does not wait for; the caller checks
  // the size.
  void WaitForChildSize(int width, int height)
  {
    PumpUntil([&] { return ChildSize() == std::make_pair(width, height); });
  }

  // The X server's pointer to a pixel of the editor's window. Nothing waits here: the server
  // hands the window its input in order, so the press, release or value the test waits for
  // next comes after every movement before it.
  void MovePointerTo(int x, int y)
  {
    int rootX = 0, rootY = 0;
    Window unused = 0;
    XTranslateCoordinates(mDisplay, ChildWindow(), DefaultRootWindow(mDisplay), x, y, &rootX,
                          &rootY, &unused);
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
    XSync(mDisplay, False);
  }
  // Presses or releases the first button, and pumps until the editor's window has handled it
  // (it holds the mouse from the press to the release).
  void PressButton(bool down)
  {
    XTestFakeButtonEvent(mDisplay, 1, down ? True : False, CurrentTime);
    XSync(mDisplay, False);
    ASSERT_TRUE(PumpUntil([&] { return Graphics()->IsMouseCaptured() == down; }))
        << "the editor's window did not get the " << (down ? "press" : "release");
  }

  // The editor's window: the one child of the host window.
  Window ChildWindow() const
  {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(mDisplay, mParent, &root, &parent, &children, &count);
    const Window child = count == 1 ? children[0] : 0;
    if (children) XFree(children);
    return child;
  }
  // Width and height of the editor's window as the X server has it (0 x 0: none).
  std::pair<int, int> ChildSize() const
  {
    const Window child = ChildWindow();
    if (!child) return {0, 0};
    XWindowAttributes attributes{};
    XGetWindowAttributes(mDisplay, child, &attributes);
    return {attributes.width, attributes.height};
  }

  // The editor window's pixels as 0xRRGGBB, row by row.
  std::vector<uint32_t> Capture(int& width, int& height) const
  {
    const auto size = ChildSize();
    width = size.first;
    height = size.second;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    XImage* image = XGetImage(mDisplay, ChildWindow(), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  static XvfbDisplay* sXvfb;
  Display* mDisplay = nullptr;
  Window mParent = 0;
  TestViewContainer mContainer;
  vunohost::InstanceContext mHost{kHostSampleRate, FrameworkComponent()};
  VUNO* mPlugin = nullptr;
  AAX_IEffectGUI* mGUI = nullptr;
};

inline XvfbDisplay* EditorWindowTest::sXvfb = nullptr;

} // namespace vuno_test
