#include "EditorLayout.h"

#include <iterator>
#include <memory>

#include "IControls.h"
#include "IGraphics.h"
#include "VUNOParameters.h"

using namespace iplug::igraphics;

namespace
{

// The corner handle: scaling, never laid out again, faint until the pointer is over it.
constexpr IColor kResizerColor{10, 0, 0, 0};
constexpr IColor kResizerMouseOverColor{255, 0, 0, 0};
constexpr IColor kResizerDragColor{255, 0, 0, 0};
constexpr float kResizerSize = 20.0f;

constexpr double kKnobGearing = 4.0; // four knob heights sweep the whole range

enum class ControlKind
{
  Knob,
  Switch
};

// The parameter controls in the order of the control list, after the background. Each is
// placed at (x, y) and takes its size from one frame of its picture.
struct ControlPlacement
{
  ControlKind mKind;
  float mX;
  float mY;
  const char* mPicture;
  int mFrames;
  int mParamIdx;
  bool mShowsValueBubble;
};

constexpr ControlPlacement kControlPlacements[] = {
    {ControlKind::Knob, 35.0f, 75.0f, "SKNOB.png", 61, kAttack, true},
    {ControlKind::Knob, 35.0f, 204.0f, "SKNOB.png", 61, kSustain, true},
    {ControlKind::Knob, 26.0f, 335.0f, "BKNOB.png", 61, kOutput, true},
    {ControlKind::Switch, 138.0f, 462.0f, "BUTTON.png", 2, kBypass, false}, // the engage lamp
    {ControlKind::Switch, 5.0f, 13.0f, "OVER.png", 2, kOversampling, true},
};
constexpr int kNumPlacements = static_cast<int>(std::size(kControlPlacements));

} // namespace

void LayoutEditor(IGraphics* pGraphics)
{
  IGraphics& g = *pGraphics;
  g.AddCornerResizer(EUIResizerMode::Scale, false, kResizerColor, kResizerMouseOverColor,
                     kResizerDragColor, kResizerSize);
  g.AddBackgroundBitmap("BG.png");
  g.mMouseOverEnabled = true;
  g.mMultiTouchEnabled = g.HasMultiTouchInput();
  g.AddValueBubble(DEFAULT_TEXT);
  g.LoadFontResource("Roboto-Regular", "Roboto-Regular.ttf"); // drawn with or without it

  // The picture records are kept to the end of the layout; an array's elements are
  // destroyed last first, also when an exception leaves the layout.
  IBitmap pictures[kNumPlacements];
  for (int i = 0; i < kNumPlacements; ++i)
  {
    const ControlPlacement& placement = kControlPlacements[i];
    pictures[i] = g.LoadBitmapResource(placement.mPicture, placement.mFrames, false, 0);
    std::unique_ptr<IControl> control;
    if (placement.mKind == ControlKind::Knob)
      control =
          std::make_unique<IBKnobControl>(placement.mX, placement.mY, pictures[i],
                                          placement.mParamIdx, EDirection::Vertical, kKnobGearing);
    else
      control = std::make_unique<IBSwitchControl>(placement.mX, placement.mY, pictures[i],
                                                  placement.mParamIdx);
    IControl* attached = g.AddControl(control.release(), kNoTag, "");
    if (placement.mShowsValueBubble) attached->mActionHandler = ShowValueBubbleAction;
  }
}
