// The controls in a real X window with real input (XTest): each knob and switch shows the
// frame of its value, cut from its stored strip and compared with the window's pixels; a
// drag on a knob turns it and shows the value bubble; a click on the engage lamp disengages
// without a bubble; a drag on the corner handle scales the window, and at 1.5 and 2 every
// film strip still shows its own frame and nothing of its neighbours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "EditorWindowHarness.h" // with X11, after the others
#include "IControls.h"
#include "IGraphicsResources.h"
#include "TestImage.h"
#include "VUNOEngineInspector.h"
#include "VUNOParameters.h"

namespace
{
using iplug::igraphics::IRECT;
using vuno_test::EditorWindowTest;
using vunohost::AutomationRecord;

// A stored picture, decoded to RGBA.
struct StoredPicture
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mRGBA;

  const uint8_t* At(int x, int y) const
  {
    return &mRGBA[(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) *
                  4];
  }
};

StoredPicture Decode(const char* resourceName)
{
  StoredPicture picture;
  const void* data = nullptr;
  int size = 0;
  if (!iplug::igraphics::FindModuleResource(vuno_test::TestImage(), resourceName, "PNG", data,
                                            size))
    return picture;
  int channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), size, &picture.mWidth,
                                        &picture.mHeight, &channels, 4);
  if (!rgba) return picture;
  picture.mRGBA.assign(rgba, rgba + static_cast<size_t>(picture.mWidth) * picture.mHeight * 4);
  stbi_image_free(rgba);
  return picture;
}

// The stored pixels a window pixel may show along one axis when a picture spanning
// [start, start + length) window pixels shows texels [0, texels) (nearest sampling): the
// texel under the pixel's centre, and its neighbour when the centre lies on a texel edge.
void Candidates(int pixel, float start, float length, int texels, int out[2])
{
  const double c = (pixel + 0.5 - start) * texels / length;
  out[0] = std::clamp(static_cast<int>(std::floor(c - 0.01)), 0, texels - 1);
  out[1] = std::clamp(static_cast<int>(std::floor(c + 0.01)), 0, texels - 1);
}

struct Screenshot
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels; // 0xRRGGBB
  uint32_t At(int x, int y) const
  {
    return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
  }
};

// How well the window shows one frame of a vertical strip in a control's rectangle, drawn
// over the background at the given window scale: the number of pixels whose colour is more
// than a few levels away from every nearest-sampled candidate (the strip's pixel over the
// background's, alpha blended). Pixels are taken by the rasteriser's rule: a centre on the
// left or top edge counts, one on the right or bottom edge does not.
int MismatchedPixels(const Screenshot& shot, float scale, const IRECT& rect,
                     const StoredPicture& strip, int nFrames, int frame,
                     const StoredPicture& background, int* compared = nullptr)
{
  constexpr int kTolerance = 4; // blending and rounding
  const int frameHeight = strip.mHeight / nFrames;
  const float left = rect.L * scale, top = rect.T * scale;
  const float width = rect.W() * scale, height = rect.H() * scale;
  const float editorWidth = 194.0f * scale, editorHeight = 527.0f * scale;
  int mismatched = 0, count = 0;
  for (int y = static_cast<int>(top) - 1; y <= static_cast<int>(top + height) + 1; ++y)
  {
    if (y < 0 || y >= shot.mHeight || !(y + 0.5f >= top && y + 0.5f < top + height)) continue;
    for (int x = static_cast<int>(left) - 1; x <= static_cast<int>(left + width) + 1; ++x)
    {
      if (x < 0 || x >= shot.mWidth || !(x + 0.5f >= left && x + 0.5f < left + width)) continue;
      int sx[2], sy[2], bx[2], by[2];
      Candidates(x, left, width, strip.mWidth, sx);
      Candidates(y, top, height, frameHeight, sy);
      Candidates(x, 0.0f, editorWidth, background.mWidth, bx);
      Candidates(y, 0.0f, editorHeight, background.mHeight, by);
      const uint32_t actual = shot.At(x, y);
      int best = 255;
      for (int i = 0; i < 16 && best > kTolerance; ++i)
      {
        const uint8_t* s = strip.At(sx[i & 1], (frame - 1) * frameHeight + sy[(i >> 1) & 1]);
        const uint8_t* b = background.At(bx[(i >> 2) & 1], by[(i >> 3) & 1]);
        const double alpha = s[3] / 255.0;
        int worst = 0;
        for (int channel = 0; channel < 3; ++channel)
        {
          const double expected = s[channel] * alpha + b[channel] * (1.0 - alpha);
          const int shown = static_cast<int>((actual >> (16 - 8 * channel)) & 0xFF);
          worst = std::max(worst, static_cast<int>(std::lround(std::fabs(expected - shown))));
        }
        best = std::min(best, worst);
      }
      ++count;
      if (best > kTolerance) ++mismatched;
    }
  }
  if (compared) *compared = count;
  return mismatched;
}

struct ControlPicture
{
  const char* mWhat;
  IRECT mRect;
  const char* mStrip; // stored resource
  int mFrames;
};

const ControlPicture kAttackKnob{"Attack knob", {35, 75, 121, 161}, "SKNOB@2X.PNG", 61};
const ControlPicture kSustainKnob{"Sustain knob", {35, 204, 121, 290}, "SKNOB@2X.PNG", 61};
const ControlPicture kOutputKnob{"Output knob", {26, 335, 130, 439}, "BKNOB@2X.PNG", 61};
const ControlPicture kEngageLamp{"engage lamp", {138, 462, 168, 492}, "BUTTON@2X.PNG", 2};
const ControlPicture kOversamplingLettering{
    "oversampling lettering", {5, 13, 79, 38}, "OVER@2X.PNG", 2};

// White pixels (the bubble's fill) in a rectangle of logical pixels at scale 1.
int WhitePixels(const Screenshot& shot, const IRECT& area)
{
  int white = 0;
  for (int y = std::max(0, int(area.T)); y < std::min(shot.mHeight, int(area.B)); ++y)
    for (int x = std::max(0, int(area.L)); x < std::min(shot.mWidth, int(area.R)); ++x)
      if (shot.At(x, y) == 0xFFFFFF) ++white;
  return white;
}

class ControlsInAWindow : public EditorWindowTest
{
protected:
  void SetUp() override
  {
    EditorWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mBackground = Decode("BG@2X.PNG");
    ASSERT_EQ(mBackground.mWidth, 388);
    OpenView();
    ASSERT_NE(ChildWindow(), 0u);
    WaitForFirstFrame();
  }

  Screenshot Shoot() const
  {
    Screenshot shot;
    shot.mPixels = Capture(shot.mWidth, shot.mHeight);
    return shot;
  }

  const StoredPicture& Strip(const ControlPicture& control)
  {
    StoredPicture& strip = mStrips[control.mStrip];
    if (strip.mRGBA.empty()) strip = Decode(control.mStrip);
    return strip;
  }

  // The mismatched pixels of one frame in the control's rectangle; -1 while the window does
  // not have the editor's size yet.
  int Mismatched(const Screenshot& shot, const ControlPicture& control, int frame, int& compared)
  {
    compared = 0;
    if (shot.mWidth != Graphics()->WindowWidth() || shot.mHeight != Graphics()->WindowHeight())
      return -1;
    return MismatchedPixels(shot, Graphics()->GetTotalScale(), control.mRect, Strip(control),
                            control.mFrames, frame, mBackground, &compared);
  }

  // The window shows this frame in the control's rectangle, all but a few pixels alike.
  bool Shows(const Screenshot& shot, const ControlPicture& control, int frame)
  {
    int compared = 0;
    const int mismatched = Mismatched(shot, control, frame, compared);
    return mismatched >= 0 && compared > 0 && mismatched <= compared / 500;
  }

  struct ShownFrame
  {
    const ControlPicture& mControl;
    int mFrame;
  };

  // Pumps until the window shows every frame given (at most the wait bound), then checks that
  // each control shows its frame and that no other frame of its strip fits as well.
  void ExpectFrames(std::initializer_list<ShownFrame> expected)
  {
    Screenshot shot;
    PumpUntil(
        [&]
        {
          shot = Shoot();
          for (const ShownFrame& e : expected)
            if (!Shows(shot, e.mControl, e.mFrame)) return false;
          return true;
        });
    for (const ShownFrame& e : expected)
    {
      int compared = 0;
      const int mismatched = Mismatched(shot, e.mControl, e.mFrame, compared);
      EXPECT_TRUE(Shows(shot, e.mControl, e.mFrame))
          << e.mControl.mWhat << ": " << mismatched << " of " << compared << " pixels differ";
      for (int other = 1; other <= e.mControl.mFrames; ++other)
      {
        if (other == e.mFrame) continue;
        int unused = 0;
        EXPECT_GT(Mismatched(shot, e.mControl, other, unused), mismatched)
            << e.mControl.mWhat << ": frame " << other << " fits as well as " << e.mFrame;
      }
    }
  }

  // Pumps until the rectangle (logical, at scale 1) holds at least / fewer than this many
  // white pixels: the bubble's fill.
  Screenshot ShootWithWhite(const IRECT& area, int atLeast)
  {
    Screenshot shot;
    PumpUntil(
        [&]
        {
          shot = Shoot();
          return WhitePixels(shot, area) >= atLeast;
        });
    return shot;
  }
  Screenshot ShootWithoutWhite(const IRECT& area)
  {
    Screenshot shot;
    PumpUntil(
        [&]
        {
          shot = Shoot();
          return WhitePixels(shot, area) < 5;
        });
    return shot;
  }

  // From (x0, y0) to (x1, y1) in window pixels, in small steps, the button held. The caller
  // waits for what the drag does (or for the release: it comes after every step).
  void DragFrom(int x0, int y0, int x1, int y1)
  {
    MovePointerTo(x0, y0);
    PressButton(true);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4 + 1;
    for (int i = 1; i <= steps; ++i)
      MovePointerTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  }

  // A chunk holding these values, taken from another instance, restored into this one.
  void Restore(const double (&values)[kParamCount])
  {
    VUNO source(iplug::HostInstanceInfo{});
    for (int i = 0; i < kParamCount; ++i)
      source.GetParam(i)->Set(values[i]);
    const AAX_CTypeID id = source.GetUniqueID();
    uint32_t size = 0;
    ASSERT_EQ(source.GetChunkSize(id, &size), AAX_SUCCESS);
    std::vector<uint8_t> record(sizeof(AAX_SPlugInChunkHeader) + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<int32_t>(size);
    ASSERT_EQ(source.GetChunk(id, chunk), AAX_SUCCESS);
    ASSERT_EQ(mPlugin->SetChunk(id, chunk), AAX_SUCCESS);
  }

  iplug::igraphics::IBubbleControl* Bubble() const
  {
    return dynamic_cast<iplug::igraphics::IBubbleControl*>(Graphics()->GetBubbleControl(0));
  }

  StoredPicture mBackground;
  std::map<std::string, StoredPicture> mStrips; // by resource name
};

TEST_F(ControlsInAWindow, ScreenshotShowsTheFramesOfTheRestoredValues)
{
  struct State
  {
    double mValues[kParamCount]; // Attack, Sustain, Output, Bypass, Oversampling
    int mAttackFrame, mSustainFrame, mOutputFrame, mLampFrame, mLetteringFrame;
  };
  // Engaged: the lamp lit (frame 2); oversampling on: the lettering red (frame 2).
  const State states[] = {
      {{-15.0, 7.5, -3.5, 1.0, 1.0}, 1, 46, 24, 2, 2},
      {{15.0, -14.7, 0.0, 0.0, 0.0}, 61, 2, 31, 1, 1},
  };
  for (const State& state : states)
  {
    Restore(state.mValues);
    EXPECT_EQ(ChildSize(), std::make_pair(194, 527));
    ExpectFrames({{kAttackKnob, state.mAttackFrame},
                  {kSustainKnob, state.mSustainFrame},
                  {kOutputKnob, state.mOutputFrame},
                  {kEngageLamp, state.mLampFrame},
                  {kOversamplingLettering, state.mLetteringFrame}});
  }
}

TEST_F(ControlsInAWindow, DragOnTheAttackKnobTurnsItAndShowsTheBubble)
{
  mHost.ClearRecords();
  // One knob height up from its centre: a quarter of the range, 0 dB to 7.5 dB.
  DragFrom(78, 118, 78, 118 - 86);
  EXPECT_TRUE(PumpUntil([this] { return mPlugin->GetParam(kAttack)->Value() >= 7.5 - 1e-9; }));
  EXPECT_NEAR(mPlugin->GetParam(kAttack)->Value(), 7.5, 1e-9);
  EXPECT_NEAR(vuno_test::Inspect(*mPlugin).mAttackMap.mOutput.load(), 50.0, 1e-7);
  EXPECT_TRUE(Graphics()->IsCursorHidden());

  // While the button is held: the white bubble over the knob, with dark lettering in it.
  ASSERT_NE(Bubble(), nullptr);
  ASSERT_FALSE(Bubble()->IsHidden());
  EXPECT_EQ(Bubble()->GetString(), "7.5 dB");
  const IRECT inside = Bubble()->GetRECT().GetPadded(-2.0f);
  const int insideArea = static_cast<int>(inside.W() * inside.H());
  Screenshot shot = ShootWithWhite(inside, insideArea * 6 / 10);
  EXPECT_GE(WhitePixels(shot, inside), insideArea * 6 / 10);
  int dark = 0;
  for (int y = int(inside.T); y < int(inside.B); ++y)
    for (int x = int(inside.L); x < int(inside.R); ++x)
      if ((shot.At(x, y) & 0xFF) < 96) ++dark;
  EXPECT_GT(dark, 20) << "no text in the bubble";

  PressButton(false);
  shot = ShootWithoutWhite(inside);
  EXPECT_TRUE(Bubble()->IsHidden());
  EXPECT_FALSE(Graphics()->IsCursorHidden());
  EXPECT_LT(WhitePixels(shot, inside), 5);
  ExpectFrames({{kAttackKnob, 46}});

  const std::vector<AutomationRecord> gestures = mHost.Gestures();
  ASSERT_FALSE(gestures.empty());
  EXPECT_EQ(gestures.front().mKind, AutomationRecord::kTouch);
  EXPECT_EQ(gestures.back().mKind, AutomationRecord::kRelease);
  EXPECT_EQ(gestures.back().mID, "1");
}

TEST_F(ControlsInAWindow, ClickOnTheEngageLampDisengagesWithoutABubble)
{
  ExpectFrames({{kEngageLamp, 2}});
  MovePointerTo(153, 477);
  PressButton(true);
  EXPECT_TRUE(PumpUntil([this] { return mPlugin->GetParam(kBypass)->Value() == 0.0; }));
  EXPECT_EQ(vuno_test::Inspect(*mPlugin).mEngaged.load(), 0);
  // The frame that shows the press (the lamp out) would show a bubble the press opened.
  Screenshot pressed;
  EXPECT_TRUE(PumpUntil(
      [&]
      {
        pressed = Shoot();
        return Shows(pressed, kEngageLamp, 1);
      }))
      << "the window never showed the lamp out while the button was held";
  EXPECT_TRUE(Bubble()->IsHidden());
  EXPECT_LT(WhitePixels(pressed, IRECT(113, 430, 194, 462)), 5); // above the lamp
  PressButton(false);
  ExpectFrames({{kEngageLamp, 1}});
  EXPECT_TRUE(Bubble()->IsHidden());
  EXPECT_EQ(mPlugin->GetParam(kBypass)->Value(), 0.0);
}

TEST_F(ControlsInAWindow, CornerDragScalesTheWindow)
{
  // The handle at (175..193, 508..526); pulled from (185, 518) to 1.5 times that. The scale
  // is reached through float steps, so it may land an ulp below 1.5 and the window a pixel
  // narrower.
  DragFrom(185, 518, 278, 777);
  PressButton(false);
  ASSERT_TRUE(PumpUntil([this] { return ChildSize().first >= 290; }));
  EXPECT_NEAR(Graphics()->GetDrawScale(), 1.5f, 1e-5f);
  EXPECT_EQ(Graphics()->Width(), 194);
  EXPECT_EQ(Graphics()->Height(), 527);
  EXPECT_EQ(ChildSize(), std::make_pair(Graphics()->WindowWidth(), Graphics()->WindowHeight()));
  EXPECT_GE(ChildSize().first, 290);
  EXPECT_LE(ChildSize().first, 291);
  ASSERT_FALSE(mContainer.mViewSizes.empty());
  EXPECT_EQ(mContainer.mViewSizes.back().horz, float(ChildSize().first));
  EXPECT_EQ(mContainer.mViewSizes.back().vert, float(ChildSize().second));
  EXPECT_EQ(Graphics()->NControls(), 6); // not laid out again

  // Further than double size: limited to 2.
  DragFrom(277, 777, 400, 1090);
  PressButton(false);
  ASSERT_TRUE(PumpUntil([this] { return ChildSize() == std::make_pair(388, 1054); }))
      << ChildSize().first << " x " << ChildSize().second;
  EXPECT_EQ(Graphics()->GetDrawScale(), 2.0f);

  // And back below half size: limited to 0.5.
  DragFrom(380, 1045, 20, 20);
  PressButton(false);
  ASSERT_TRUE(PumpUntil([this] { return ChildSize() == std::make_pair(97, 263); }))
      << ChildSize().first << " x " << ChildSize().second;
  EXPECT_EQ(Graphics()->GetDrawScale(), 0.5f);
}

TEST_F(ControlsInAWindow, FilmStripsShowOnlyTheirOwnFrameAtOnePointFiveAndTwo)
{
  // Between frames of a strip the rows differ; at 1.5 a frame's edge rows fall between
  // texels, at 2 every texel is a pixel. Each pixel must come from the frame drawn.
  Restore({-3.5, 7.5, 15.0, 1.0, 1.0});
  for (float scale : {1.5f, 2.0f})
  {
    SCOPED_TRACE(scale);
    mPlugin->ResizeEditorGraphics(194, 527, scale, true);
    const auto size = std::make_pair(int(194 * scale), int(527 * scale));
    ASSERT_TRUE(PumpUntil([&] { return ChildSize() == size; }));
    ExpectFrames({{kAttackKnob, 24},
                  {kSustainKnob, 46},
                  {kOutputKnob, 61},
                  {kEngageLamp, 2},
                  {kOversamplingLettering, 2}});
  }
}

} // namespace
