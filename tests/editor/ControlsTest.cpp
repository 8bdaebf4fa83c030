// The controls at work in the laid-out editor: the knob frame for a value, knob drags and
// wheel steps with what the host and the engine see, the switches, the value bubble, and the
// corner handle's scaling.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LaidOutEditor.h"
#include "VUNOEngineInspector.h"

namespace vuno_test
{
namespace
{
using namespace iplug::igraphics;
using vunohost::AutomationRecord;

IMouseMod Shift()
{
  IMouseMod mod;
  mod.S = true;
  return mod;
}

IMouseMod Ctrl()
{
  IMouseMod mod;
  mod.C = true;
  return mod;
}

// The engine's setting that follows each dB parameter, in dB, so that tests read it back.
double EngineSetting(const VUNO& plugin, int paramIdx)
{
  switch (paramIdx)
  {
  case kAttack:
    return vuno_test::Inspect(plugin).mAttackMap.mOutput.load() * 15.0 /
           100.0; // -100..100 for -15..15
  case kSustain:
    return vuno_test::Inspect(plugin).mSustainMap.mOutput.load() * 15.0 / 100.0;
  case kOutput:
    return 20.0 * std::log10(vuno_test::Inspect(plugin).mOutputGain.load());
  default:
    return NAN;
  }
}

// The host's view of one editor gesture on one parameter: the gesture's own touch first and
// its release last, and the set requests in between (the AAX layer wraps each set request
// in a touch and a release of its own).
struct HostGesture
{
  bool mTouchedFirst = false;
  bool mReleasedLast = false;
  std::vector<double> mSetValues;
};

HostGesture ReadGesture(const std::vector<AutomationRecord>& calls, const std::string& id)
{
  HostGesture gesture;
  gesture.mTouchedFirst = !calls.empty() && calls.front().mKind == AutomationRecord::kTouch;
  gesture.mReleasedLast = !calls.empty() && calls.back().mKind == AutomationRecord::kRelease;
  for (const AutomationRecord& call : calls)
  {
    EXPECT_EQ(call.mID, id) << ToString(calls);
    if (call.mKind == AutomationRecord::kSetRequest) gesture.mSetValues.push_back(call.mValue);
  }
  return gesture;
}

// ---- Knob frames ------------------------------------------------------------------------

struct FrameCase
{
  double mDecibels;
  int mFrame;
};

// One frame is 0.5 dB; the frame nearest the value is shown, 0 dB straight up in frame 31.
const FrameCase kFrameCases[] = {
    {-15.0, 1}, {-14.8, 1}, {-14.7, 2}, {-3.5, 24}, {0.0, 31}, {15.0, 61},
};

TEST_F(LaidOutEditor, KnobShowsTheFrameNearestItsValueCentredInItsRectangle)
{
  for (int knob : {kAttackKnob, kSustainKnob, kOutputKnob})
  {
    for (const FrameCase& c : kFrameCases)
    {
      SCOPED_TRACE("knob " + std::to_string(knob) + " at " + std::to_string(c.mDecibels) + " dB");
      SetFromHost(Control(knob).GetParamIdx(), c.mDecibels);
      Graphics().DrawOnly(Control(knob));
      ASSERT_EQ(Graphics().mBitmapDraws.size(), 1u);
      EXPECT_EQ(Graphics().mBitmapDraws[0].mFrame, c.mFrame);
      EXPECT_EQ(Graphics().mBitmapDraws[0].mDest, Control(knob).GetRECT());
    }
  }
}

TEST(FrameForValue, SpreadsTheValueOverTheFramesAndStaysInRange)
{
  struct Case
  {
    double mValue;
    int mFrames;
    int mFrame;
  };
  const Case cases[] = {
      {0.7, 0, 1},  {0.7, 1, 1},   {0.0, 2, 1},   {0.49, 2, 1},  {0.5, 2, 2},   {1.0, 2, 2},
      {0.0, 61, 1}, {1.0, 61, 61}, {0.5, 61, 31}, {-0.5, 61, 1}, {1.5, 61, 61},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameForValue(c.mValue, c.mFrames), c.mFrame) << c.mValue << " of " << c.mFrames;
}

// ---- Knob drags -------------------------------------------------------------------------

struct DragCase
{
  const char* mWhat;
  int mKnob;
  double mFromDecibels;
  float mDy; // logical pixels, negative upwards
  IMouseMod mMod;
  double mToDecibels;
};

// Four knob heights sweep the range (86 px for the small knobs, 104 for the big one);
// Shift or Ctrl make a drag ten times finer.
const DragCase kDragCases[] = {
    {"small knob, four heights up", kAttackKnob, -15.0, -344.0f, {}, 15.0},
    {"big knob, four heights up", kOutputKnob, -15.0, -416.0f, {}, 15.0},
    {"small knob, two heights up", kSustainKnob, -15.0, -172.0f, {}, 0.0},
    {"small knob, four heights down", kSustainKnob, 15.0, 344.0f, {}, -15.0},
    {"small knob, Shift, forty heights", kAttackKnob, -15.0, -3440.0f, Shift(), 15.0},
    {"big knob, Ctrl, forty heights", kOutputKnob, -15.0, -4160.0f, Ctrl(), 15.0},
    {"small knob, Shift, four heights", kAttackKnob, -15.0, -344.0f, Shift(), -12.0},
    {"small knob, one pixel short", kAttackKnob, -15.0, -343.0f, {}, -15.0 + 30.0 * 343.0 / 344.0},
    {"beyond the top", kOutputKnob, 0.0, -1000.0f, {}, 15.0},
};

TEST_F(LaidOutEditor, KnobDragTurnsByHeightAndGearingAndTheHostAndEngineFollow)
{
  for (const DragCase& c : kDragCases)
  {
    SCOPED_TRACE(c.mWhat);
    const int paramIdx = Control(c.mKnob).GetParamIdx();
    SetFromHost(paramIdx, c.mFromDecibels);
    mHost.ClearRecords();

    DragControl(c.mKnob, c.mDy, c.mMod);

    EXPECT_NEAR(Value(paramIdx), c.mToDecibels, 1e-9);
    EXPECT_NEAR(EngineSetting(*mPlugin, paramIdx), c.mToDecibels, 1e-9);
    // The host saw the gesture: touch, set requests in the drag's direction, release.
    const HostGesture gesture = ReadGesture(mHost.Gestures(), mPlugin->GetAAXParamID(paramIdx));
    EXPECT_TRUE(gesture.mTouchedFirst);
    EXPECT_TRUE(gesture.mReleasedLast);
    ASSERT_FALSE(gesture.mSetValues.empty());
    double previous = mPlugin->GetParam(paramIdx)->NormalizeValue(c.mFromDecibels);
    for (double value : gesture.mSetValues)
    {
      EXPECT_TRUE(c.mDy < 0.0f ? value > previous : value < previous) << value;
      previous = value;
    }
    EXPECT_NEAR(previous, mPlugin->GetParam(paramIdx)->NormalizeValue(c.mToDecibels), 1e-9);
  }
}

TEST_F(LaidOutEditor, KnobHidesThePointerAndShowsTheBubbleWhileDragged)
{
  DragControl(kAttackKnob, -86.0f, {}, false); // one height: a quarter of the range, 7.5 dB
  EXPECT_TRUE(Graphics().IsCursorHidden());
  EXPECT_FALSE(Bubble().IsHidden());
  EXPECT_EQ(Bubble().GetString(), "7.5 dB");
  EXPECT_EQ(Bubble().GetCaller(), &Control(kAttackKnob));

  Release();
  EXPECT_FALSE(Graphics().IsCursorHidden());
  EXPECT_TRUE(Bubble().IsHidden());
  EXPECT_NEAR(Value(kAttack), 7.5, 1e-9);
}

TEST_F(LaidOutEditor, DragAtTheLimitSendsNothingMore)
{
  SetFromHost(kAttack, 15.0);
  mHost.ClearRecords();
  DragControl(kAttackKnob, -40.0f);
  EXPECT_EQ(ToString(mHost.Gestures()), "[touch 1, release 1]");
  EXPECT_EQ(Value(kAttack), 15.0);
}

// ---- Wheel ------------------------------------------------------------------------------

struct WheelCase
{
  const char* mWhat;
  double mFromDecibels;
  float mNotches;
  IMouseMod mMod;
  double mToDecibels;
};

// A notch is 0.01 of the range (0.3 dB), 0.001 with Shift or Ctrl.
const WheelCase kWheelCases[] = {
    {"one notch up", 0.0, 1.0f, {}, 0.3},          {"one notch down", 0.0, -1.0f, {}, -0.3},
    {"three notches at once", 0.0, 3.0f, {}, 0.9}, {"Shift", 0.0, 1.0f, Shift(), 0.03},
    {"Ctrl, down", 0.0, -1.0f, Ctrl(), -0.03},     {"limited at the top", 14.9, 1.0f, {}, 15.0},
};

TEST_F(LaidOutEditor, WheelNotchesStepTheKnobAsOneGestureEach)
{
  const IRECT knob = Control(kSustainKnob).GetRECT();
  for (const WheelCase& c : kWheelCases)
  {
    SCOPED_TRACE(c.mWhat);
    SetFromHost(kSustain, c.mFromDecibels);
    mHost.ClearRecords();
    Graphics().OnMouseWheel(knob.MW(), knob.MH(), c.mMod, c.mNotches);
    EXPECT_NEAR(Value(kSustain), c.mToDecibels, 1e-9);
    EXPECT_NEAR(EngineSetting(*mPlugin, kSustain), c.mToDecibels, 1e-9);
    const HostGesture gesture = ReadGesture(mHost.Gestures(), "2");
    EXPECT_TRUE(gesture.mTouchedFirst);
    EXPECT_TRUE(gesture.mReleasedLast);
    ASSERT_EQ(gesture.mSetValues.size(), 1u);
    EXPECT_NEAR(gesture.mSetValues[0], (c.mToDecibels + 15.0) / 30.0, 1e-9);
  }
}

// ---- Value bubble -----------------------------------------------------------------------

TEST_F(LaidOutEditor, BubbleReadsTheDisplayTextOverTheKnobUntilThePointerLeaves)
{
  SetFromHost(kAttack, -3.8);
  const IRECT knob = Control(kAttackKnob).GetRECT();
  Graphics().OnMouseOver(knob.MW(), knob.MH(), {});
  Graphics().OnMouseWheel(knob.MW(), knob.MH(), {}, 1.0f);
  EXPECT_NEAR(Value(kAttack), -3.5, 1e-9);

  ASSERT_FALSE(Bubble().IsHidden());
  EXPECT_EQ(Bubble().GetString(), "-3.5 dB");
  // Anchored at the horizontal centre of the knob's top edge, at least 50 x 20.
  const IRECT box = Bubble().GetRECT();
  EXPECT_FLOAT_EQ(box.MW(), knob.MW());
  EXPECT_FLOAT_EQ(box.B, knob.T);
  EXPECT_GE(box.W(), 50.0f);
  EXPECT_GE(box.H(), 20.0f);

  // White box, black outline, corners of radius 5, the text in the bubble's style.
  Graphics().DrawOnly(Bubble());
  ASSERT_EQ(Graphics().mShapes.size(), 2u);
  EXPECT_EQ(Graphics().mShapes[0].mKind, "fillroundrect");
  EXPECT_EQ(Graphics().mShapes[0].mColor, IColor(255, 255, 255, 255));
  EXPECT_EQ(Graphics().mShapes[0].mBounds, box);
  EXPECT_EQ(Graphics().mShapes[0].mRadius, 5.0f);
  EXPECT_EQ(Graphics().mShapes[1].mKind, "roundrect");
  EXPECT_EQ(Graphics().mShapes[1].mColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(Graphics().mShapes[1].mRadius, 5.0f);
  ASSERT_EQ(Graphics().mTexts.size(), 1u);
  EXPECT_EQ(Graphics().mTexts[0].mString, "-3.5 dB");
  EXPECT_STREQ(Graphics().mTexts[0].mText.mFont, "Roboto-Regular");
  EXPECT_EQ(Graphics().mTexts[0].mText.mSize, 14.0f);
  EXPECT_EQ(Graphics().mTexts[0].mBounds, box);

  // Still over the knob: the bubble stays; over the background: it goes.
  Graphics().OnMouseOver(knob.MW() + 5.0f, knob.MH(), {});
  EXPECT_FALSE(Bubble().IsHidden());
  Graphics().OnMouseOver(5.0f, 300.0f, {});
  EXPECT_TRUE(Bubble().IsHidden());
  Graphics().DrawOnly(Bubble());
  EXPECT_TRUE(Graphics().mShapes.empty());
  EXPECT_TRUE(Graphics().mTexts.empty());
}

// ---- Switches ---------------------------------------------------------------------------

TEST_F(LaidOutEditor, EngageButtonTogglesTheProcessingAndNeverShowsTheBubble)
{
  const int expectedBypass[] = {0, 1, 0};
  for (int expected : expectedBypass)
  {
    mHost.ClearRecords();
    const IRECT button = Control(kEngageButton).GetRECT();
    Press(button.MW(), button.MH());
    EXPECT_TRUE(Bubble().IsHidden());
    Release();
    EXPECT_EQ(Value(kBypass), expected);
    EXPECT_EQ(vuno_test::Inspect(*mPlugin).mEngaged.load(), expected);
    const HostGesture gesture = ReadGesture(mHost.Gestures(), "4");
    EXPECT_TRUE(gesture.mTouchedFirst);
    EXPECT_TRUE(gesture.mReleasedLast);
    EXPECT_EQ(gesture.mSetValues, std::vector<double>{double(expected)});
    // Lit while engaged.
    Graphics().DrawOnly(Control(kEngageButton));
    ASSERT_EQ(Graphics().mBitmapDraws.size(), 1u);
    EXPECT_EQ(Graphics().mBitmapDraws[0].mFrame, expected + 1);
    EXPECT_TRUE(Bubble().IsHidden());
  }
}

TEST_F(LaidOutEditor, OversamplingSwitchTogglesAndShowsItsStateWhilePressed)
{
  struct Step
  {
    double mValue;
    const char* mBubble;
    OversampleSetting mEngine;
  };
  const Step steps[] = {{1.0, "OS On", {2, 64}}, {0.0, "OS Off", {0, 0}}};
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.mBubble);
    const IRECT lettering = Control(kOversamplingSwitch).GetRECT();
    Press(lettering.MW(), lettering.MH());
    EXPECT_EQ(Value(kOversampling), step.mValue);
    EXPECT_EQ(vuno_test::Inspect(*mPlugin).mOversample.Load().mOversampleFactor,
              step.mEngine.mOversampleFactor);
    EXPECT_EQ(vuno_test::Inspect(*mPlugin).mOversample.Load().mOversampleLatency,
              step.mEngine.mOversampleLatency);
    ASSERT_FALSE(Bubble().IsHidden());
    EXPECT_EQ(Bubble().GetString(), step.mBubble);
    // Centred over the lettering, moved down inside the editor at its top edge.
    EXPECT_FLOAT_EQ(Bubble().GetRECT().MW(), lettering.MW());
    EXPECT_EQ(Bubble().GetRECT().T, 0.0f);
    // Red lettering while on.
    Graphics().DrawOnly(Control(kOversamplingSwitch));
    ASSERT_EQ(Graphics().mBitmapDraws.size(), 1u);
    EXPECT_EQ(Graphics().mBitmapDraws[0].mFrame, step.mValue == 1.0 ? 2 : 1);
    Release();
    EXPECT_TRUE(Bubble().IsHidden());
  }
}

// ---- Corner handle ----------------------------------------------------------------------

TEST_F(LaidOutEditor, CornerHandleColourFollowsThePointerAndTheDrag)
{
  EXPECT_EQ(Resizer().GetCurrentColor(), IColor(10, 0, 0, 0));
  Graphics().DrawOnly(Resizer());
  ASSERT_EQ(Graphics().mShapes.size(), 1u);
  EXPECT_EQ(Graphics().mShapes[0].mKind, "triangle");
  // The lower-right half: the top-right, bottom-right and bottom-left corners.
  const std::array<float, 6> corners = {193, 508, 193, 526, 175, 526};
  EXPECT_EQ(Graphics().mTriangle, corners);

  Graphics().OnMouseOver(190.0f, 520.0f, {});
  EXPECT_EQ(Resizer().GetCurrentColor(), IColor(255, 0, 0, 0));
  Press(190.0f, 520.0f);
  EXPECT_TRUE(Resizer().IsDragging());
  Release();
  EXPECT_FALSE(Resizer().IsDragging());
  Graphics().OnMouseOver(100.0f, 300.0f, {});
  EXPECT_EQ(Resizer().GetCurrentColor(), IColor(10, 0, 0, 0));
}

struct ScaleStep
{
  float mX; // the pointer, logical at the draw scale of that moment
  float mY;
  float mScale; // worked out by hand
};

TEST_F(LaidOutEditor, CornerDragScalesTheEditorWithinItsRange)
{
  // Pressed at (185, 518) at scale 1. Each step multiplies the current scale by the smaller
  // of x / 185 and y / 518, limited to 0.5 .. 2.0. Since the position is logical at the
  // current scale, the same window point keeps the scale: (277.5, 777) gives 1.5, and that
  // window point is (185, 518) at 1.5.
  const ScaleStep steps[] = {
      {277.5f, 777.0f, 1.5f},                          // both 1.5
      {185.0f, 518.0f, 1.5f},                          // the same window point
      {300.0f, 1000.0f, 2.0f},                         // 1.5 x 1.62, limited
      {185.0f, 518.0f, 2.0f},  {900.0f, 900.0f, 2.0f}, // 2 x 1.74, limited
      {92.5f, 400.0f, 1.0f},                           // 2 x min(0.5, 0.77)
      {370.0f, 388.5f, 0.75f},                         // 1 x min(2, 0.75): the smaller ratio
      {10.0f, 10.0f, 0.5f},                            // 0.75 x 0.019, limited
      {-50.0f, 300.0f, 0.5f},                          // left of the editor's origin
      {277.5f, 777.0f, 0.75f},                         // 0.5 x 1.5
  };
  Press(185.0f, 518.0f);
  for (const ScaleStep& step : steps)
  {
    DragTo(step.mX, step.mY);
    EXPECT_FLOAT_EQ(Graphics().GetDrawScale(), step.mScale) << step.mX << ", " << step.mY;
    EXPECT_EQ(Graphics().Width(), 194);
    EXPECT_EQ(Graphics().Height(), 527);
  }
  Release();
  EXPECT_EQ(Graphics().WindowWidth(), 145); // 194 x 0.75, truncated
  EXPECT_EQ(mLayoutRuns, 1);                // scaling never lays the editor out again
  EXPECT_EQ(Graphics().NControls(), kNumControls);
  EXPECT_EQ(Graphics().GetControl(kAttackKnob)->GetRECT(), IRECT(35, 75, 121, 161));
  EXPECT_EQ(Resizer().GetRECT(), IRECT(175, 508, 193, 526));
}

// ---- A picture that is missing ---------------------------------------------------------

TEST_F(LaidOutEditor, KnobWithoutAPictureIsEmptyAndIgnoresDrags)
{
  IControl* knob = Graphics().AddControl(new IBKnobControl(10.0f, 10.0f, IBitmap(), kAttack));
  EXPECT_TRUE(knob->GetRECT().Empty());
  Graphics().DrawOnly(*knob);
  EXPECT_TRUE(Graphics().mBitmapDraws.empty());
  const double before = Value(kAttack);
  knob->OnMouseDrag(10.0f, 0.0f, 0.0f, -10.0f, {});
  EXPECT_EQ(Value(kAttack), before);
  IControl* lamp = Graphics().AddControl(new IBSwitchControl(10.0f, 10.0f, IBitmap(), kBypass));
  Graphics().DrawOnly(*lamp);
  EXPECT_TRUE(Graphics().mBitmapDraws.empty());
}

} // namespace
} // namespace vuno_test
