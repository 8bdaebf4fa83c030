// The editor as laid out: the control list in order with each control's class, rectangle,
// picture, frame count, parameter and action function; the corner handle and the value
// bubble held apart from the list; the graphics object's settings and the font.
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "LaidOutEditor.h"

namespace vuno_test
{
namespace
{
using namespace iplug::igraphics;

// Selects the class check for each row. Picture demands exactly IBitmapControl. Knob demands a
// vertical IBKnobControl with gearing 4. Switch accepts anything that casts to IBSwitchControl.
enum class Kind
{
  Picture,
  Knob,
  Switch
};

// Stored sizes are the pixels of the double-resolution picture. Halved and divided by the frame
// count, they give the logical frame. For example, the Attack knob is 172 by 10492, and 10492 / 61
// = 172, so each frame is 86 by 86, matching its 86-pixel rectangle.
struct ExpectedControl
{
  const char* mWhat;
  Kind mKind;
  IRECT mRect;
  const char* mPicture; // as requested
  int mFrames;
  int mParamIdx;
  bool mShowsBubble;
  int mStoredWidth; // pixels of the stored double-resolution picture
  int mStoredHeight;
};

// The rows follow ControlIndex order, because the test looks up row i for control i. Reordering
// either the rows or the layout makes every later row fail.
const ExpectedControl kExpectedControls[] = {
    {"background", Kind::Picture, {0, 0, 194, 527}, "BG.png", 1, kNoParameter, false, 388, 1055},
    {"Attack knob", Kind::Knob, {35, 75, 121, 161}, "SKNOB.png", 61, kAttack, true, 172, 10492},
    {"Sustain knob", Kind::Knob, {35, 204, 121, 290}, "SKNOB.png", 61, kSustain, true, 172, 10492},
    {"Output knob", Kind::Knob, {26, 335, 130, 439}, "BKNOB.png", 61, kOutput, true, 208, 12688},
    {"engage button", Kind::Switch, {138, 462, 168, 492}, "BUTTON.png", 2, kBypass, false, 60, 120},
    {"oversampling switch",
     Kind::Switch,
     {5, 13, 79, 38},
     "OVER.png",
     2,
     kOversampling,
     true,
     148,
     100},
};

// Used as the failure message so a mismatched rectangle shows its four edges.
std::string ToString(const IRECT& r)
{
  return std::to_string(r.L) + "," + std::to_string(r.T) + "," + std::to_string(r.R) + "," +
         std::to_string(r.B);
}

TEST_F(LaidOutEditor, ControlListHoldsTheSixControlsInOrderWithTheirPicturesAndParameters)
{
  // Checking the count first keeps kExpectedControls[i] in range for the loop below.
  ASSERT_EQ(Graphics().NControls(), static_cast<int>(std::size(kExpectedControls)));
  for (int i = 0; i < Graphics().NControls(); ++i)
  {
    const ExpectedControl& expected = kExpectedControls[i];
    SCOPED_TRACE(expected.mWhat);
    IControl& control = Control(i);
    switch (expected.mKind)
    {
    case Kind::Picture:
      // typeid matches only the exact class, so a subclass of IBitmapControl fails here, unlike
      // the dynamic_cast checks used for knobs and switches.
      EXPECT_EQ(typeid(control), typeid(IBitmapControl));
      break;
    case Kind::Knob:
    {
      auto* knob = dynamic_cast<IBKnobControl*>(&control);
      ASSERT_NE(knob, nullptr);
      EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
      EXPECT_EQ(knob->GetGearing(), 4.0);
      break;
    }
    case Kind::Switch:
      EXPECT_NE(dynamic_cast<IBSwitchControl*>(&control), nullptr);
      break;
    }
    EXPECT_EQ(control.GetRECT(), expected.mRect) << ToString(control.GetRECT());
    EXPECT_EQ(control.GetParamIdx(), expected.mParamIdx);
    EXPECT_EQ(control.GetTag(), kNoTag);
    EXPECT_STREQ(control.GetGroup(), "");
    using ActionPointer = void (*)(IControl*);
    // target returns non-null only when the handler stores a plain function pointer. A lambda that
    // calls ShowValueBubbleAction would make the ASSERT below fail.
    const ActionPointer* action = control.mActionHandler.target<ActionPointer>();
    if (expected.mShowsBubble)
    {
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(*action, &ShowValueBubbleAction);
    }
    else
    {
      // Controls without a bubble must have no handler at all.
      EXPECT_FALSE(control.mActionHandler);
    }

    // PictureControl casts every control, knobs and switches included, to IBitmapControl&. A
    // control that is not one makes the reference dynamic_cast throw std::bad_cast.
    const IBitmap& picture = PictureControl(i).GetBitmap();
    EXPECT_EQ(picture.GetResourceName(), expected.mPicture);
    EXPECT_EQ(picture.N(), expected.mFrames);
    EXPECT_FALSE(picture.GetFramesAreHorizontal());
    // Only the double-resolution pictures are stored: each is drawn at half its pixels.
    EXPECT_EQ(picture.GetScale(), 2);
    ASSERT_NE(picture.GetAPIBitmap(), nullptr);
    EXPECT_EQ(picture.GetAPIBitmap()->mWidth, expected.mStoredWidth);
    EXPECT_EQ(picture.GetAPIBitmap()->mHeight, expected.mStoredHeight);
  }
}

TEST_F(LaidOutEditor, CornerHandleBubbleAndSettingsAreHeldByTheGraphicsObject)
{
  // The corner handle and the bubble are reached through their own getters rather than GetControl,
  // so the list above still counts six.
  ASSERT_NE(Graphics().GetCornerResizer(), nullptr);
  ICornerResizerControl& resizer = Resizer();
  EXPECT_EQ(resizer.GetRECT(), IRECT(175, 508, 193, 526)) << ToString(resizer.GetRECT());
  EXPECT_EQ(resizer.GetSize(), 20.0f);
  EXPECT_EQ(resizer.GetCurrentColor(), IColor(10, 0, 0, 0));
  EXPECT_EQ(Graphics().GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(Graphics().mRelayoutOnResize);

  ASSERT_EQ(Graphics().NBubbleControls(), 1);
  IBubbleControl& bubble = Bubble();
  EXPECT_TRUE(bubble.IsHidden());
  EXPECT_TRUE(bubble.GetIgnoreMouse());
  EXPECT_STREQ(bubble.GetText().mFont, "Roboto-Regular");
  EXPECT_EQ(bubble.GetText().mSize, 14.0f);
  EXPECT_EQ(bubble.GetText().mFGColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble.GetFillColor(), IColor(255, 255, 255, 255));
  EXPECT_EQ(bubble.GetOutlineColor(), IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble.GetCornerRadius(), 5.0f);

  EXPECT_TRUE(Graphics().mMouseOverEnabled);
  // Multi-touch follows whatever input the graphics object reports, so it is compared with
  // HasMultiTouchInput rather than with a constant.
  EXPECT_EQ(Graphics().mMultiTouchEnabled, Graphics().HasMultiTouchInput());
  EXPECT_TRUE(Graphics().HasFont("Roboto-Regular"));
  // One run means opening the editor called the layout handler installed in SetUp exactly once.
  EXPECT_EQ(mLayoutRuns, 1);
}

TEST_F(LaidOutEditor, ReopenedEditorShowsTheValuesSetWhileItWasClosed)
{
  // The values are set through SetFromHost while no editor is open. The reopened controls can only
  // get them from the parameters.
  mPlugin->CloseEditorWindow();
  SetFromHost(kAttack, -15.0);
  SetFromHost(kSustain, 15.0);
  SetFromHost(kOutput, -3.5);
  SetFromHost(kBypass, 0.0);
  SetFromHost(kOversampling, 1.0);
  EXPECT_EQ(mPlugin->OpenEditorWindow(nullptr), nullptr);
  // The pointer must be fetched again because the one from SetUp belonged to the closed editor.
  mGraphics = dynamic_cast<RecordingGraphics*>(mPlugin->GetUI());
  ASSERT_NE(mGraphics, nullptr);
  // A new graphics object is laid out once, like the first.
  EXPECT_EQ(mLayoutRuns, 2);
  ASSERT_EQ(Graphics().NControls(), kNumControls);

  // -15 dB frame 1, 15 dB frame 61, -3.5 dB frame 24; lamp dark; lettering red.
  const int expectedFrames[] = {1, 1, 61, 24, 1, 2};
  // DrawOnly clears the records before each draw, so each check sees only that control's draw.
  // Frames here count from 1: the 61-frame Sustain knob at 15 dB gets frame 61.
  for (int i = 0; i < kNumControls; ++i)
  {
    SCOPED_TRACE(kExpectedControls[i].mWhat);
    Graphics().DrawOnly(Control(i));
    ASSERT_EQ(Graphics().mBitmapDraws.size(), 1u);
    EXPECT_EQ(Graphics().mBitmapDraws[0].mFrame, expectedFrames[i]);
    // The destination equals the control's logical rectangle, so each picture is drawn at half its
    // stored pixels.
    EXPECT_EQ(Graphics().mBitmapDraws[0].mDest, kExpectedControls[i].mRect);
  }
}

} // namespace
} // namespace vuno_test
