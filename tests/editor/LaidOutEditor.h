// An editor laid out without a window: a VUNO instance initialised with a recording host,
// whose graphics object records what the controls draw instead of drawing it. The pictures
// come from the resources compiled into the test program. Mouse helpers drive the graphics
// object's routing with logical coordinates, as the window does.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorLayout.h"
#include "FrameworkComponent.h"
#include "IControls.h"
#include "IGraphics.h"
#include "InstanceContext.h"
#include "TestImage.h"
#include "VUNO.h"

namespace vuno_test
{
using iplug::igraphics::IRECT;

// A graphics object that keeps a record of every drawing call.
class RecordingGraphics final : public iplug::igraphics::IGraphics
{
public:
  struct BitmapDraw
  {
    std::string mName; // the picture as requested ("SKNOB.png")
    iplug::igraphics::IRECT mDest;
    int mFrame;
  };
  struct ShapeDraw
  {
    std::string mKind; // "fillroundrect", "roundrect", "rect", "triangle"
    iplug::igraphics::IColor mColor;
    iplug::igraphics::IRECT mBounds; // a triangle's bounding box
    float mRadius;
  };
  struct TextDraw
  {
    iplug::igraphics::IText mText;
    std::string mString;
    iplug::igraphics::IRECT mBounds;
  };

  using IRECT = iplug::igraphics::IRECT;
  using IColor = iplug::igraphics::IColor;

  using IGraphics::IGraphics;

  // The image of the test program, which holds the compiled-in resources.
  HMODULE GetResourceModule() const override { return TestImage(); }

  void DrawBitmapFrame(const iplug::igraphics::IBitmap& bitmap, const IRECT& dest,
                       int frame) override
  {
    mBitmapDraws.push_back({bitmap.GetResourceName(), dest, frame});
  }
  void FillRect(const IColor& color, const IRECT& bounds) override
  {
    mShapes.push_back({"rect", color, bounds, 0.0f});
  }
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius) override
  {
    mShapes.push_back({"fillroundrect", color, bounds, cornerRadius});
  }
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                     float thickness) override
  {
    mShapes.push_back({"roundrect", color, bounds, cornerRadius});
  }
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                    float y3) override
  {
    mShapes.push_back({"triangle", color,
                       IRECT(std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}),
                             std::max({y1, y2, y3})),
                       0.0f});
    mTriangle = {x1, y1, x2, y2, x3, y3};
  }
  void DrawText(const iplug::igraphics::IText& text, const char* str, const IRECT& bounds) override
  {
    mTexts.push_back({text, str, bounds});
  }

  // Draws one control into fresh records.
  void DrawOnly(iplug::igraphics::IControl& control)
  {
    mBitmapDraws.clear();
    mShapes.clear();
    mTexts.clear();
    control.Draw(*this);
  }

  std::vector<BitmapDraw> mBitmapDraws;
  std::vector<ShapeDraw> mShapes;
  std::vector<TextDraw> mTexts;
  std::array<float, 6> mTriangle{}; // the corners of the last triangle
};

// The indices of the control list after the layout.
enum ControlIndex
{
  kBackgroundControl = 0,
  kAttackKnob,
  kSustainKnob,
  kOutputKnob,
  kEngageButton,
  kOversamplingSwitch,
  kNumControls
};

// The plug-in, initialised with a recording host, with its editor open without a window.
class LaidOutEditor : public ::testing::Test
{
protected:
  using IMouseMod = iplug::igraphics::IMouseMod;

  void SetUp() override
  {
    mPlugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
    mHost.Attach(mPlugin.get());
    ASSERT_EQ(mPlugin->Initialize(&mHost), AAX_SUCCESS);
    // The plug-in's own graphics object opens a platform window; this one records instead.
    mPlugin->mGraphicsFactory = [this]
    {
      return new RecordingGraphics(*mPlugin, mPlugin->GetEditorWidth(), mPlugin->GetEditorHeight(),
                                   60, 1.0f);
    };
    mPlugin->mLayoutHandler = [this](iplug::igraphics::IGraphics* g)
    {
      ++mLayoutRuns;
      LayoutEditor(g);
    };
    EXPECT_EQ(mPlugin->OpenEditorWindow(nullptr), nullptr);
    mGraphics = dynamic_cast<RecordingGraphics*>(mPlugin->GetUI());
    ASSERT_NE(mGraphics, nullptr);
    ASSERT_EQ(mGraphics->NControls(), kNumControls);
    mHost.ClearRecords();
  }

  void TearDown() override
  {
    if (mPlugin)
    {
      mPlugin->CloseEditorWindow();
      mPlugin->Uninitialize();
    }
  }

  RecordingGraphics& Graphics() const { return *mGraphics; }
  iplug::igraphics::IControl& Control(int index) const { return *mGraphics->GetControl(index); }
  iplug::igraphics::IBitmapControl& PictureControl(int index) const
  {
    return dynamic_cast<iplug::igraphics::IBitmapControl&>(Control(index));
  }
  iplug::igraphics::IBubbleControl& Bubble() const
  {
    return dynamic_cast<iplug::igraphics::IBubbleControl&>(*mGraphics->GetBubbleControl(0));
  }
  iplug::igraphics::ICornerResizerControl& Resizer() const
  {
    return dynamic_cast<iplug::igraphics::ICornerResizerControl&>(*mGraphics->GetCornerResizer());
  }

  // A parameter's value as host automation sets it; the idle timer hands it to the controls.
  void SetFromHost(int paramIdx, double value)
  {
    const iplug::IParam* param = mPlugin->GetParam(paramIdx);
    ASSERT_EQ(mPlugin->UpdateParameterNormalizedValue(mPlugin->GetAAXParamID(paramIdx),
                                                      param->NormalizeValue(value),
                                                      AAX_eUpdateSource_Unspecified),
              AAX_SUCCESS);
    mPlugin->OnIdleTimer();
  }
  double Value(int paramIdx) const { return mPlugin->GetParam(paramIdx)->Value(); }

  // Mouse gestures in logical coordinates of the editor, as the window reports them.
  void Press(float x, float y, const IMouseMod& mod = {})
  {
    mPointerX = x;
    mPointerY = y;
    IMouseMod held = mod;
    held.L = true;
    mGraphics->OnMouseDown(x, y, held);
  }
  void DragTo(float x, float y, const IMouseMod& mod = {})
  {
    IMouseMod held = mod;
    held.L = true;
    const float dX = x - mPointerX;
    const float dY = y - mPointerY;
    mPointerX = x;
    mPointerY = y;
    mGraphics->OnMouseDrag(x, y, dX, dY, held);
  }
  void Release(const IMouseMod& mod = {}) { mGraphics->OnMouseUp(mPointerX, mPointerY, mod); }
  // A press at the control's centre, then a vertical drag by dy (negative: upwards) in steps
  // of stepPixels (the last one shorter), then the release unless told otherwise.
  void DragControl(int index, float dy, const IMouseMod& mod = {}, bool release = true,
                   float stepPixels = 4.0f)
  {
    const IRECT bounds = Control(index).GetRECT();
    Press(bounds.MW(), bounds.MH(), mod);
    const float target = mPointerY + dy;
    while (mPointerY != target)
    {
      const float step = std::min(stepPixels, std::abs(target - mPointerY));
      DragTo(mPointerX, mPointerY + (dy < 0.0f ? -step : step), mod);
    }
    if (release) Release(mod);
  }
  void Click(int index)
  {
    const IRECT bounds = Control(index).GetRECT();
    Press(bounds.MW(), bounds.MH());
    Release();
  }

  vunohost::InstanceContext mHost{kHostSampleRate, FrameworkComponent()};
  std::unique_ptr<VUNO> mPlugin;
  RecordingGraphics* mGraphics = nullptr; // owned by the plug-in's editor
  int mLayoutRuns = 0;
  float mPointerX = 0.0f;
  float mPointerY = 0.0f;
};

} // namespace vuno_test
