// vuno-host editor: opens the plug-in's editor in a host window on the X display, as a host
// shows a plug-in's view: the effect's GUI object (procedure 1) is initialised with the
// instance and attached to a view container around the host's window, and the host's GUI
// loop pumps it (TimerWakeup) and the instance's timer. Interactive until the window is
// closed or Ctrl-C; with --screenshot it asks the view's window for its pixels (the toolkit's
// print request, answered at a display tick with a frame read back from the window's back
// buffer, so that any size works whatever the screen's), writes them as PNG and closes.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AAX_Callbacks.h"
#include "AAX_IEffectGUI.h"
#include "AudioFile.h"
#include "Commands.h"
#include "DisplayErrors.h"
#include "FileRender.h"
#include "HostErrors.h"
#include "Instance.h"
#include "Interrupt.h"
#include "NumberText.h"
#include "StoredState.h"
#include "User32.h"      // the stand-in's DPI property and switch: names only, nothing linked
#include "WindowPrint.h" // the toolkit stand-in's print request: names only

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// X11 last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vunohost
{

namespace
{
constexpr auto kPumpInterval = std::chrono::milliseconds(4); // the GUI loop's turn, > 60 Hz
constexpr auto kIdleInterval = std::chrono::milliseconds(20);
// The view answers a print request at its next display tick, a few milliseconds; this is for a
// very loaded machine drawing the largest view in software.
constexpr auto kScreenshotTimeout = std::chrono::seconds(60);

struct EditorOptions
{
  std::string mLoadState;
  std::vector<std::string> mSet;
  // As written: read and checked by RunEditor.
  std::optional<std::string> mDpi;
  bool mNoDpiFunction = false;
  std::string mScreenshot;
  std::optional<std::string> mScale;
  std::string mModule;
};

// The host's view container: its window is the view's parent; a new view size resizes it.
// The host takes no parameter clicks. Owned by the command; Release never deletes.
class HostViewContainer final : public AAX_IViewContainer
{
public:
  explicit HostViewContainer(Display* display) : mDisplay(display) {}
  void SetWindow(Window window) { mWindow = window; }

  ACFRESULT QueryInterface(const acfIID& iid, void** out) override
  {
    if (!out) return ACF_E_INVALIDARG;
    *out = nullptr;
    if (iid != IID_IACFUnknown && iid != IID_AAX_IViewContainer) return ACF_E_NOINTERFACE;
    *out = static_cast<AAX_IViewContainer*>(this);
    return ACF_OK;
  }
  acfUInt32 AddRef() override { return 1; }
  acfUInt32 Release() override { return 1; }
  int32_t GetType() override { return AAX_eViewContainer_Type_HWND; }
  void* GetPtr() override { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    Fit(size);
    return AAX_SUCCESS;
  }
  AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override
  {
    return AAX_ERROR_INVALID_PARAMETER_ID; // the view handles its clicks itself
  }

  void Fit(const AAX_Point& size)
  {
    const int width = std::max(1, int(size.horz));
    const int height = std::max(1, int(size.vert));
    XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
    XFlush(mDisplay);
  }

private:
  Display* mDisplay;
  Window mWindow = 0;
};

// "NAME=VALUE" as host automation: the value in the parameter's own unit.
void ApplySetting(Instance& instance, const std::string& text)
{
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
    throw UsageError("--set " + text + ": expected NAME=VALUE");
  const ParameterChange change =
      ParameterChangeTo(0, text.substr(0, equals), text.substr(equals + 1), "--set " + text);
  const HostParameter* parameter = instance.FindParameter(change.mName);
  if (!parameter)
    throw UsageError("--set " + text + ": no parameter is named \"" + change.mName + "\"");
  instance.Automate(parameter->mID, NormalizedValue(*parameter, change));
}

// The stored state with its draw scale replaced (and the default size where it has none), so
// that the editor opens at that scale as a restored project's editor would.
void RestoreDrawScale(Instance& instance, float scale, const AAX_Point& defaultSize)
{
  std::vector<uint8_t> state = instance.SaveState();
  if (state.size() < 12) state.resize(12, 0);
  const StoredState parsed = ParseStoredState(state);
  const int32_t width = parsed.mWidth.value_or(0) != 0 ? *parsed.mWidth : int32_t(defaultSize.horz);
  const int32_t height =
      parsed.mHeight.value_or(0) != 0 ? *parsed.mHeight : int32_t(defaultSize.vert);
  std::memcpy(&state[0], &width, 4);
  std::memcpy(&state[4], &height, 4);
  std::memcpy(&state[8], &scale, 4);
  instance.LoadState(state);
}

// The editor's window: the one child of the host's window.
Window ViewWindow(Display* display, Window parent)
{
  Window root = 0, parentOfParent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return 0;
  const Window child = count > 0 ? children[count - 1] : 0;
  if (children) XFree(children);
  return child;
}

// Asks the view's window for its pixels; the answer comes to `window` as a ClientMessage.
void RequestPrint(Display* display, Window view, Window window)
{
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = view;
  request.xclient.message_type = XInternAtom(display, iplug::igraphics::kPrintRequestAtom, False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = long(window);
  XSendEvent(display, view, False, NoEventMask, &request);
  XFlush(display);
}

// The view's pixels, read back from the display before they are written.
struct Screenshot
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<unsigned char> mRgb; // row by row, 3 bytes a pixel
};

// The printed pixmap of the answer. A large view takes seconds to read back: under the
// editor's SignalEndsProcess guard, a signal meanwhile ends the process.
Screenshot ReadScreenshot(Display* display, const XClientMessageEvent& answer)
{
  Screenshot shot;
  const Pixmap pixmap = Pixmap(answer.data.l[0]);
  shot.mWidth = int(answer.data.l[1]);
  shot.mHeight = int(answer.data.l[2]);
  if (!pixmap || shot.mWidth <= 0 || shot.mHeight <= 0)
    throw HostError("the editor could not draw its view of " + std::to_string(shot.mWidth) + " x " +
                    std::to_string(shot.mHeight) + " pixels");
  const auto destroy = [](XImage* owned) { XDestroyImage(owned); }; // a macro in Xutil.h
  const std::unique_ptr<XImage, void (*)(XImage*)> image(
      XGetImage(display, pixmap, 0, 0, unsigned(shot.mWidth), unsigned(shot.mHeight), AllPlanes,
                ZPixmap),
      destroy);
  XSync(display, False);
  CheckDisplayErrors();
  if (!image) throw HostError("the view's pixels could not be read from the display");
  shot.mRgb.resize(size_t(shot.mWidth) * size_t(shot.mHeight) * 3);
  for (int y = 0; y < shot.mHeight; ++y)
    for (int x = 0; x < shot.mWidth; ++x)
    {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      unsigned char* out = &shot.mRgb[(size_t(y) * size_t(shot.mWidth) + size_t(x)) * 3];
      out[0] = (pixel >> 16) & 0xFF;
      out[1] = (pixel >> 8) & 0xFF;
      out[2] = pixel & 0xFF;
    }
  return shot;
}

// The pixels as PNG, written through a pending file. Encoding a large view takes seconds: a
// signal meanwhile is honoured, up to the commit.
void WriteScreenshot(const Screenshot& shot, PendingFile& file)
{
  std::vector<uint8_t> png;
  const auto append = [](void* context, void* data, int size)
  {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, shot.mWidth, shot.mHeight, 3, shot.mRgb.data(),
                              shot.mWidth * 3))
    throw HostError("cannot write " + file.Destination() + ": the picture could not be encoded");
  CheckInterrupt();
  WriteBytes(file, png);
  file.Commit(); // which honours a signal that came meanwhile
}

// The command line's settings, checked and read before anything is opened.
struct EditorSettings
{
  std::optional<long> mDpi;
  std::optional<float> mScale;
  std::optional<std::vector<uint8_t>> mState; // the --load-state file's bytes
};

EditorSettings ReadSettings(const EditorOptions& options)
{
  EditorSettings settings;
  if (options.mDpi)
  {
    const int64_t value = WholeNumber(*options.mDpi, "--dpi");
    if (value < 24 || value > 960)
      throw UsageError("--dpi " + *options.mDpi + ": expected 24 to 960");
    settings.mDpi = long(value);
  }
  if (options.mScale)
  {
    const double value = DecimalNumber(*options.mScale, "--scale");
    if (!(value > 0.0)) throw UsageError("--scale: expected a positive number");
    // The editor limits the scale to its range; one beyond a float's is as far beyond it.
    settings.mScale = float(std::fmin(value, double(std::numeric_limits<float>::max())));
  }
  CheckOutputIsNotAnother({"--screenshot", options.mScreenshot},
                          {{"the --load-state file", options.mLoadState}});
  if (!options.mLoadState.empty()) settings.mState = ReadStateFile(options.mLoadState);
  return settings;
}

using DisplayConnection = std::unique_ptr<Display, int (*)(Display*)>;

DisplayConnection OpenDisplay()
{
  InstallDisplayErrorHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    throw HostError(std::string("cannot open the X display ") +
                    (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY is not set)"));
  return DisplayConnection(display, XCloseDisplay);
}

// The plug-in's editor in a host window: an instance, the effect's GUI object initialised with
// it, attached to a view container around the window. Main thread.
class HostedEditor
{
public:
  // Opens the editor with the settings applied. Throws HostError and UsageError.
  HostedEditor(Display* display, const std::shared_ptr<Module>& module,
               const EditorSettings& settings, const EditorOptions& options);
  ~HostedEditor();
  HostedEditor(const HostedEditor&) = delete;
  HostedEditor& operator=(const HostedEditor&) = delete;

  // Asks the view for its pixels (see RequestPrint). Throws HostError.
  void RequestScreenshot();
  // Pumps the GUI loop and the instance's timer until the window is closed or the view
  // answered a print request (a signal ends the process meanwhile); returns the answer.
  std::optional<XClientMessageEvent> Run(bool waitingForScreenshot);
  // Closes the editor before the instance is released, and the host window. Throws HostError.
  void Close();

private:
  void CreateEditor(const Module& module);
  void ApplySettings(const EditorSettings& settings, const EditorOptions& options);
  void CreateWindow(const EditorSettings& settings);
  void AttachView();

  Display* mDisplay;
  Instance mInstance;
  // Before the editor: the container outlives the view it holds, on every way out.
  HostViewContainer mContainer;
  std::unique_ptr<AAX_IEffectGUI, void (*)(AAX_IEffectGUI*)> mGui;
  AAX_Point mSize;
  Window mWindow = 0;
  Atom mProtocols = 0, mDeleteWindow = 0, mPrinted = 0;
};

HostedEditor::HostedEditor(Display* display, const std::shared_ptr<Module>& module,
                           const EditorSettings& settings, const EditorOptions& options)
    : mDisplay(display), mInstance(module, ComponentForChannels(*module, 2), 48000.0f),
      mContainer(display), mGui(nullptr,
                                [](AAX_IEffectGUI* gui)
                                {
                                  gui->SetViewContainer(nullptr);
                                  gui->Uninitialize();
                                  gui->Release();
                                })
{
  if (settings.mState) mInstance.LoadState(*settings.mState);
  CreateEditor(*module);
  ApplySettings(settings, options);
  CreateWindow(settings);
  AttachView();
}

HostedEditor::~HostedEditor()
{
  mGui.reset();
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
}

void HostedEditor::CreateEditor(const Module& module)
{
  const auto createGUI = reinterpret_cast<AAX_CCreateEffectGUIProc>(
      module.Package().mEffects.front().ProcPtr(AAX_eProcPtrID_Create_EffectGUI));
  if (!createGUI) throw HostError("the effect registered no editor procedure (1)");
  AAX_IEffectGUI* gui = createGUI();
  if (!gui) throw HostError("the editor procedure created no editor");
  gui->AddRef();
  mGui.reset(gui);
  if (gui->Initialize(&mInstance.Effect()) != AAX_SUCCESS)
    throw HostError("the editor failed to initialise");
  gui->GetViewSize(&mSize);
}

void HostedEditor::ApplySettings(const EditorSettings& settings, const EditorOptions& options)
{
  if (settings.mScale) RestoreDrawScale(mInstance, *settings.mScale, mSize);
  for (const std::string& setting : options.mSet)
    ApplySetting(mInstance, setting);
  mInstance.Idle();
}

void HostedEditor::CreateWindow(const EditorSettings& settings)
{
  mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0,
                                unsigned(std::max(1.0f, mSize.horz)),
                                unsigned(std::max(1.0f, mSize.vert)), 0, 0, 0);
  XStoreName(mDisplay, mWindow, "VUNO");
  mProtocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  mPrinted = XInternAtom(mDisplay, iplug::igraphics::kPrintReplyAtom, False);
  XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);
  if (settings.mDpi)
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, win32::kDpiWindowProperty, False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&*settings.mDpi), 1);
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
}

void HostedEditor::AttachView()
{
  mContainer.SetWindow(mWindow);
  if (mGui->SetViewContainer(&mContainer) != AAX_SUCCESS)
    throw HostError("the editor refused the view");
  mGui->GetViewSize(&mSize);
  mContainer.Fit(mSize);
  XSync(mDisplay, False);
  CheckDisplayErrors();
}

void HostedEditor::RequestScreenshot()
{
  const Window view = ViewWindow(mDisplay, mWindow);
  if (!view) throw HostError("the plug-in opened no view to take a screenshot of");
  RequestPrint(mDisplay, view, mWindow);
}

std::optional<XClientMessageEvent> HostedEditor::Run(bool waitingForScreenshot)
{
  const auto opened = std::chrono::steady_clock::now();
  auto nextIdle = opened;
  bool closed = false;
  std::optional<XClientMessageEvent> answer;
  while (!closed && !answer && !InterruptRequested())
  {
    while (XPending(mDisplay))
    {
      XEvent event;
      XNextEvent(mDisplay, &event);
      if (event.type != ClientMessage) continue;
      if (event.xclient.message_type == mPrinted) answer = event.xclient;
      if (event.xclient.message_type == mProtocols &&
          Atom(event.xclient.data.l[0]) == mDeleteWindow)
        closed = true;
    }
    if (answer) break;
    mGui->TimerWakeup();
    CheckDisplayErrors();
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextIdle)
    {
      mInstance.Idle();
      nextIdle = now + kIdleInterval;
    }
    if (waitingForScreenshot && now - opened > kScreenshotTimeout)
      throw HostError("the editor drew no frame for the screenshot within " +
                      std::to_string(std::chrono::seconds(kScreenshotTimeout).count()) + " s");
    pollfd wait{ConnectionNumber(mDisplay), POLLIN, 0};
    poll(&wait, 1, int(kPumpInterval.count()));
  }
  return answer;
}

void HostedEditor::Close()
{
  mGui.reset();
  XDestroyWindow(mDisplay, mWindow);
  mWindow = 0;
  XSync(mDisplay, False);
  CheckDisplayErrors();
}

// The editor from the display's connection to its close, and the screenshot's pixels where
// one is asked for. Every call into the X library, the GL library and the plug-in's editor is
// in here, and any of them may wait for a display that does not answer (one that accepts the
// connection and stalls, a stopped server), deaf to the interrupt flag; so a signal ends the
// process from its handler meanwhile, also while destructors close the editor on the way out
// of a failure. Nothing is written in here, so that the line saying so is true.
std::optional<Screenshot> ShowEditor(const EditorOptions& options, const EditorSettings& settings,
                                     bool takeScreenshot)
{
  const SignalEndsProcess untilClosed; // outlives the connection, the module and the editor
  const DisplayConnection display = OpenDisplay();
  std::shared_ptr<Module> module = LoadModule(options.mModule);
  std::optional<Screenshot> shot;
  {
    HostedEditor editor(display.get(), module, settings, options);
    if (takeScreenshot) editor.RequestScreenshot();
    const std::optional<XClientMessageEvent> answer = editor.Run(takeScreenshot);
    if (takeScreenshot)
    {
      // The window manager closes the editor; before the screenshot that is a failure.
      if (!answer)
        throw HostError("the editor's window was closed before the screenshot was taken");
      shot = ReadScreenshot(display.get(), *answer);
    }
    editor.Close();
  }
  UnloadModule(module);
  return shot;
}

int RunEditor(const EditorOptions& options)
{
  // Before any file is read or made: a signal from here on removes what was made.
  InstallInterruptHandler();
  const EditorSettings settings = ReadSettings(options);
  // Made first: a screenshot that cannot be written is found before the editor opens.
  std::unique_ptr<PendingFile> screenshot;
  if (!options.mScreenshot.empty()) screenshot = std::make_unique<PendingFile>(options.mScreenshot);

  // The window system's answer for the whole process, before the module looks it up.
  if (options.mNoDpiFunction) setenv(win32::kNoDpiFunctionVariable, "1", 1);
  const std::optional<Screenshot> shot = ShowEditor(options, settings, screenshot != nullptr);
  if (shot) WriteScreenshot(*shot, *screenshot);
  return kExitSuccess;
}
} // namespace

Command SetupEditorCommand(CLI::App& app)
{
  CLI::App* command =
      app.add_subcommand("editor", "Open the plug-in's editor in a window on the X display "
                                   "(interactive), or write a screenshot of it");
  auto options = std::make_shared<EditorOptions>();
  command->add_option("--load-state", options->mLoadState,
                      "Restore a stored state chunk before the editor opens");
  command->add_option(
      "--set", options->mSet,
      "NAME=VALUE: set a parameter (in its own unit) as host automation before the editor opens; "
      "repeatable");
  command->add_option("--dpi", options->mDpi, "The DPI the host window reports (default: 96)")
      ->type_name("INT");
  command->add_flag("--no-dpi-function", options->mNoDpiFunction,
                    "Behave as a system without GetDpiForWindow (the window scale stays 1)");
  command->add_option("--screenshot", options->mScreenshot,
                      "Write the view's pixels as PNG once it has settled, then close");
  command
      ->add_option(
          "--scale", options->mScale,
          "Open at this draw scale, as a restored editor geometry would (limited to 0.5 to 2)")
      ->type_name("FLOAT");
  AddModuleOption(*command, options->mModule);
  return {command, [options] { return RunEditor(*options); }};
}

} // namespace vunohost
