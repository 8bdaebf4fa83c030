// Finding the editor's pictures among the module's resources: the scale a picture is wanted
// at, the variants tried in turn, names without regard to case, and a missing picture.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorGraphics.h"
#include "IGraphicsResources.h"
#include "TestImage.h"
#include "VUNO.h"

namespace
{
using iplug::igraphics::IBitmap;
using iplug::igraphics::IGraphics;

// The scales tried, in order, for a screen scale (target scale 0: the framework's choice).
std::vector<int> SearchOrderFor(float screenScale)
{
  int order[4];
  const int count = iplug::igraphics::BitmapScaleSearchOrder(
      iplug::igraphics::TargetScaleForScreenScale(screenScale), order);
  return std::vector<int>(order, order + count);
}

TEST(PictureLookupOrder, TargetFirstThenThreeTwoOneWithoutIt)
{
  const struct
  {
    float mScreenScale;
    std::vector<int> mOrder;
  } cases[] = {
      {1.0f, {1, 3, 2}}, {1.25f, {2, 3, 1}}, {1.5f, {2, 3, 1}},    {2.0f, {2, 3, 1}},
      {3.0f, {3, 2, 1}}, {0.5f, {1, 3, 2}},  {3.5f, {4, 3, 2, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchOrderFor(c.mScreenScale), c.mOrder) << c.mScreenScale;
}

TEST(PictureLookupOrder, NamesAndTypesOfTheVariants)
{
  using iplug::igraphics::ResourceNameForScale;
  using iplug::igraphics::ResourceTypeOf;
  EXPECT_EQ(ResourceNameForScale("BG.png", 1), "BG.png");
  EXPECT_EQ(ResourceNameForScale("BG.png", 2), "BG@2x.png");
  EXPECT_EQ(ResourceNameForScale("SKNOB.png", 3), "SKNOB@3x.png");
  EXPECT_EQ(ResourceNameForScale("archive.tar.gz", 2), "archive.tar@2x.gz"); // the last dot
  EXPECT_EQ(ResourceTypeOf("BG.png"), "PNG");
  EXPECT_EQ(ResourceTypeOf("Roboto-Regular.ttf"), "TTF");
  EXPECT_EQ(ResourceTypeOf("NOEXTENSION"), "");
}

// A graphics object of the editor, without a window, finding pictures in this program's
// own resources (the module's, compiled in).
class PictureLookup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gModuleHandle = vuno_test::TestImage();
    mPlugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
    mGraphics.reset(CreateEditorGraphics(mPlugin.get()));
  }

  std::unique_ptr<VUNO> mPlugin;
  std::unique_ptr<IGraphics> mGraphics;
};

TEST_F(PictureLookup, EveryScreenScaleEndsAtTheDoubleResolutionVariant)
{
  for (float screenScale : {1.0f, 1.5f, 2.0f, 3.0f})
  {
    SCOPED_TRACE(screenScale);
    mGraphics->SetScreenScale(screenScale);
    const IBitmap background = mGraphics->LoadBitmapResource("BG.png", 1, false, 0);
    ASSERT_TRUE(background.IsValid());
    EXPECT_EQ(background.GetScale(), 2);
    EXPECT_EQ(background.GetAPIBitmap()->mResourceName, "BG@2x.png");
    EXPECT_EQ(background.GetAPIBitmap()->mWidth, 388);
    EXPECT_EQ(background.GetAPIBitmap()->mHeight, 1055);
    // Logical size: stored size over the stored scale, truncated.
    EXPECT_EQ(background.W(), 194);
    EXPECT_EQ(background.H(), 527);

    const IBitmap knob = mGraphics->LoadBitmapResource("BKNOB.png", 61, false, 0);
    EXPECT_EQ(knob.FrameWidth(), 104);
    EXPECT_EQ(knob.FrameHeight(), 104);
    EXPECT_EQ(knob.N(), 61);
  }
}

TEST_F(PictureLookup, NamesCompareWithoutRegardToCaseAndShareOnePicture)
{
  const IBitmap asStored = mGraphics->LoadBitmapResource("SKNOB.png", 61);
  const IBitmap lower = mGraphics->LoadBitmapResource("sknob.png", 61);
  const IBitmap mixed = mGraphics->LoadBitmapResource("SKnob.PnG", 61);
  ASSERT_TRUE(asStored.IsValid());
  EXPECT_EQ(lower.GetAPIBitmap(), asStored.GetAPIBitmap());
  EXPECT_EQ(mixed.GetAPIBitmap(), asStored.GetAPIBitmap());
  EXPECT_EQ(mixed.FrameWidth(), 86);
  EXPECT_EQ(mixed.FrameHeight(), 86);
  EXPECT_EQ(mixed.GetResourceName(), "SKnob.PnG"); // the record keeps the name asked for
}

TEST_F(PictureLookup, AMissingPictureGivesAnEmptyRecord)
{
  for (const char* name : {"MISSING.png", "BG.bmp", "BG", ""})
  {
    SCOPED_TRACE(name);
    const IBitmap missing = mGraphics->LoadBitmapResource(name, 61);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetAPIBitmap(), nullptr);
    EXPECT_EQ(missing.N(), 0);
    EXPECT_EQ(missing.W(), 0);
    EXPECT_EQ(missing.FrameWidth(), 0);
    EXPECT_EQ(missing.FrameHeight(), 0);
  }
  // A font is found under its plain name but is no picture.
  EXPECT_FALSE(mGraphics->LoadBitmapResource("Roboto-Regular.ttf").IsValid());
  // No frames asked for: nothing to divide by either.
  const IBitmap noFrames = mGraphics->LoadBitmapResource("BUTTON.png", 0);
  EXPECT_EQ(noFrames.FrameHeight(), 0);
}

TEST_F(PictureLookup, TheFontIsFoundByItsFileNameInAnyCase)
{
  EXPECT_TRUE(mGraphics->LoadFontResource("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_TRUE(mGraphics->HasFont("Roboto-Regular"));
  EXPECT_TRUE(mGraphics->LoadFontResource("Upper", "ROBOTO-REGULAR.TTF"));
  EXPECT_FALSE(mGraphics->LoadFontResource("Missing", "Missing.ttf"));
  EXPECT_FALSE(mGraphics->HasFont("Missing"));
}

} // namespace
