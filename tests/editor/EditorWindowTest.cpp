// The editor in a real X window: opened inside the host's window at its size, showing the
// background; the window scale at opening and at the first tick; a scale change held back
// while a mouse button is down; a click offered to the host first. Input is real: XTest
// moves the X server's pointer and presses its buttons.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "BackgroundCheck.h"
#include "EditorWindowHarness.h" // with X11, after the others
#include "VUNOParameters.h"

namespace
{
using vuno_test::EditorWindowTest;
using vunohost::AutomationRecord;

TEST_F(EditorWindowTest, OpensInsideTheHostWindowAtItsSizeAndShowsTheBackground)
{
  OpenView();
  ASSERT_NE(ChildWindow(), 0u) << "no editor window inside the host window";
  EXPECT_EQ(ChildSize(), std::make_pair(194, 527));
  AAX_Point viewSize;
  ASSERT_EQ(mGUI->GetViewSize(&viewSize), AAX_SUCCESS);
  EXPECT_EQ(viewSize.horz, 194.0f);
  EXPECT_EQ(viewSize.vert, 527.0f);
  WaitForFirstFrame();

  // The frame reaches the X server through the window's own connection: until it has, the
  // window may still show nothing.
  int width = 0, height = 0;
  std::vector<uint32_t> screen;
  vuno_test::BackgroundComparison comparison{};
  PumpUntil(
      [&]
      {
        screen = Capture(width, height);
        comparison = vuno_test::CompareWithBackground(screen, width, height, 1.0f);
        return comparison.mCompared > 194 * 527 / 2 && comparison.mMismatched == 0;
      });
  ASSERT_EQ(screen.size(), size_t(194 * 527));
  EXPECT_GT(comparison.mCompared, 194 * 527 / 2);
  EXPECT_EQ(comparison.mMismatched, 0) << "of " << comparison.mCompared << " background pixels";
}

TEST_F(EditorWindowTest, AtOneHundredFortyFourDpiOpensAtScaleOneAndTheFirstTickAppliesOnePointFive)
{
  SetParentDpi(144);
  OpenView();
  ASSERT_NE(Graphics(), nullptr);
  EXPECT_EQ(Graphics()->GetScreenScale(), 1.0f); // the whole part of 1.5
  EXPECT_EQ(ChildSize(), std::make_pair(194, 527));

  ASSERT_TRUE(PumpUntil([this] { return Graphics()->GetScreenScale() == 1.5f; }));
  WaitForChildSize(291, 790);
  EXPECT_EQ(ChildSize(), std::make_pair(291, 790));
  ASSERT_FALSE(mContainer.mViewSizes.empty()) << "the host was not told the new size";
  EXPECT_EQ(mContainer.mViewSizes.back().horz, 291.0f);
  EXPECT_EQ(mContainer.mViewSizes.back().vert, 790.0f);
  AAX_Point viewSize;
  mGUI->GetViewSize(&viewSize);
  EXPECT_EQ(viewSize.horz, 291.0f);
  EXPECT_EQ(viewSize.vert, 790.0f);
  EXPECT_EQ(Graphics()->Width(), 194); // the logical size and draw scale stay
  EXPECT_EQ(Graphics()->GetDrawScale(), 1.0f);
}

TEST_F(EditorWindowTest, AScaleChangeWhileAButtonIsHeldWaitsForTheRelease)
{
  OpenView();
  WaitForFirstFrame();
  MovePointerTo(150, 60); // on the background, away from every control
  PressButton(true);
  ASSERT_TRUE(Graphics()->IsMouseCaptured());

  SetParentDpi(192);
  const int ticks = Graphics()->NDisplayTicks();
  ASSERT_TRUE(PumpUntil([&] { return Graphics()->NDisplayTicks() >= ticks + 12; }))
      << "no dozen ticks with the button held";
  EXPECT_EQ(Graphics()->GetScreenScale(), 1.0f);
  XSync(mDisplay, False);
  EXPECT_EQ(ChildSize(), std::make_pair(194, 527));
  EXPECT_TRUE(mContainer.mViewSizes.empty());

  PressButton(false);
  ASSERT_TRUE(PumpUntil([this] { return Graphics()->GetScreenScale() == 2.0f; }));
  WaitForChildSize(388, 1054);
  EXPECT_EQ(ChildSize(), std::make_pair(388, 1054));
  ASSERT_EQ(mContainer.mViewSizes.size(), 1u);
  EXPECT_EQ(mContainer.mViewSizes[0].horz, 388.0f);
  EXPECT_EQ(mContainer.mViewSizes[0].vert, 1054.0f);
}

TEST_F(EditorWindowTest, AClickOnAParameterControlIsOfferedToTheHostFirst)
{
  OpenView();
  WaitForFirstFrame();
  auto click = [this](int x, int y)
  {
    MovePointerTo(x, y);
    PressButton(true);
    PressButton(false);
  };
  // The host takes the click on the engage button: nothing changes in the plug-in.
  mContainer.mTakeParamClicks = true;
  mHost.ClearRecords();
  click(153, 477);
  ASSERT_EQ(mContainer.mParamMouseDowns.size(), 1u);
  EXPECT_EQ(mContainer.mParamMouseDowns[0].first, "4");
  EXPECT_EQ(mPlugin->GetParam(kBypass)->Value(), 1.0);
  EXPECT_TRUE(mHost.Gestures().empty()) << vunohost::ToString(mHost.Gestures());

  // The host leaves it: touch, set, release, and the switch toggles "Bypass".
  mContainer.mTakeParamClicks = false;
  click(153, 477);
  EXPECT_EQ(mContainer.mParamMouseDowns.size(), 2u);
  EXPECT_EQ(mPlugin->GetParam(kBypass)->Value(), 0.0);
  // The gesture's touch comes first and its release last; the set request lies between
  // (the host parameter may nest its own touch and release around it).
  const std::vector<AutomationRecord> gestures = mHost.Gestures();
  SCOPED_TRACE(vunohost::ToString(gestures));
  ASSERT_GE(gestures.size(), 3u);
  EXPECT_EQ(gestures.front().mKind, AutomationRecord::kTouch);
  EXPECT_EQ(gestures.front().mID, "4");
  EXPECT_EQ(gestures.back().mKind, AutomationRecord::kRelease);
  EXPECT_EQ(gestures.back().mID, "4");
  int sets = 0;
  for (const auto& call : gestures)
    if (call.mKind == AutomationRecord::kSetRequest && call.mID == "4" && call.mValue == 0.0)
      ++sets;
  EXPECT_EQ(sets, 1);

  // A click on the background is no parameter's: the host is not asked.
  click(150, 60);
  EXPECT_EQ(mContainer.mParamMouseDowns.size(), 2u);
}

TEST_F(EditorWindowTest, ClosingRemovesTheWindowAndReopeningKeepsTheDrawScale)
{
  OpenView();
  mPlugin->ResizeEditorGraphics(194, 527, 1.5f, true); // as the corner handle would
  WaitForChildSize(291, 790);
  EXPECT_EQ(ChildSize(), std::make_pair(291, 790));
  ASSERT_EQ(mGUI->SetViewContainer(nullptr), AAX_SUCCESS);
  XSync(mDisplay, False);
  EXPECT_EQ(ChildWindow(), 0u);
  OpenView();
  XSync(mDisplay, False);
  EXPECT_EQ(ChildSize(), std::make_pair(291, 790));
}

} // namespace
