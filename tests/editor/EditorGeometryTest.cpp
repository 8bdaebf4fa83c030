// The editor's geometry: the size limits and the draw-scale range of every resize, the
// geometry kept across closing and reopening, and the geometry in the stored state while
// the editor is open (written, and restored onto the open editor).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "EditorGraphics.h"
#include "FrameworkComponent.h"
#include "IGraphics.h"
#include "InstanceContext.h"
#include "TestImage.h"
#include "VUNO.h"

namespace
{
using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;

// Used as a requested draw scale that must be refused: NaN is neither finite nor positive, so the
// current scale stays.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Width and height as the graphics object reports them, plus its draw scale; ExpectGeometry
// compares all three exactly, which works because every scale the tests expect (0.5, 1.0, 1.25,
// 1.5, 2.0) is exact in a float.
struct Geometry
{
  int mWidth;
  int mHeight;
  float mScale;
};

// A VUNO instance initialised with a recording host, its editor opened without a window
// (the real graphics object and layout, no drawing context).
class EditorGeometry : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Set before the plugin exists, so every graphics object the factory makes can pick up this
    // module handle; the reopening test checks each one's mModuleHandle against it.
    gModuleHandle = vuno_test::TestImage();
    mPlugin = std::make_unique<VUNO>(iplug::HostInstanceInfo{});
    // The host is attached before Initialize, which receives it and must succeed; a failing ASSERT
    // here stops the test before its body runs.
    mHost.Attach(mPlugin.get());
    ASSERT_EQ(mPlugin->Initialize(&mHost), AAX_SUCCESS);
  }
  void TearDown() override
  {
    // The editor is closed before Uninitialize.
    mPlugin->CloseEditorWindow();
    mPlugin->Uninitialize();
  }

  IGraphics& Open()
  {
    // With a null parent no native window exists, so null is the expected return, yet the graphics
    // object must still be created and reachable through GetUI.
    EXPECT_EQ(mPlugin->OpenEditorWindow(nullptr), nullptr);
    IGraphics* graphics = mPlugin->GetUI();
    EXPECT_NE(graphics, nullptr);
    return *graphics;
  }

  static Geometry Of(const IGraphics& graphics)
  {
    return {graphics.Width(), graphics.Height(), graphics.GetDrawScale()};
  }

  // The state as the host fetches it.
  std::vector<uint8_t> Chunk() const
  {
    // Two calls, as a host makes them: first the payload size, then a record of header plus that
    // size for GetChunk to fill.
    uint32_t size = 0;
    EXPECT_EQ(mPlugin->GetChunkSize(mPlugin->GetUniqueID(), &size), AAX_SUCCESS);
    std::vector<uint8_t> record(sizeof(AAX_SPlugInChunkHeader) + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    EXPECT_EQ(mPlugin->GetChunk(mPlugin->GetUniqueID(), chunk), AAX_SUCCESS);
    // Only fSize bytes after the header are returned, so the vector holds the payload without the
    // header.
    const auto* data = reinterpret_cast<const uint8_t*>(chunk->fData);
    return std::vector<uint8_t>(data, data + chunk->fSize);
  }

  // The host hands back a chunk of the given geometry and parameter values.
  void Restore(int32_t width, int32_t height, float scale, const double (&values)[kParamCount])
  {
    // Payload layout: width, height and scale, 4 bytes each in host byte order, then one 8-byte
    // double per parameter; with kParamCount 5 that is 12 + 40 = 52 bytes.
    std::vector<uint8_t> bytes(12 + 8 * kParamCount);
    std::memcpy(&bytes[0], &width, 4);
    std::memcpy(&bytes[4], &height, 4);
    std::memcpy(&bytes[8], &scale, 4);
    for (int i = 0; i < kParamCount; ++i)
      std::memcpy(&bytes[12 + 8 * i], &values[i], 8);
    std::vector<uint8_t> record(sizeof(AAX_SPlugInChunkHeader) + bytes.size());
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<int32_t>(bytes.size());
    chunk->fChunkID = static_cast<AAX_CTypeID>(mPlugin->GetUniqueID());
    std::memcpy(chunk->fData, bytes.data(), bytes.size());
    // In a void helper a failing ASSERT only returns from the helper; the calling test goes on and
    // its later expectations fail instead.
    ASSERT_EQ(mPlugin->SetChunk(chunk->fChunkID, chunk), AAX_SUCCESS);
  }

  // Declared before mPlugin, so the host is built first and destroyed after the plugin.
  vunohost::InstanceContext mHost{vuno_test::kHostSampleRate, vuno_test::FrameworkComponent()};
  std::unique_ptr<VUNO> mPlugin;
};

// Parameter values for restores where only the geometry matters.
const double kDefaults[kParamCount] = {0.0, 0.0, 0.0, 1.0, 0.0};

void ExpectGeometry(const IGraphics& graphics, const Geometry& expected)
{
  EXPECT_EQ(graphics.Width(), expected.mWidth);
  EXPECT_EQ(graphics.Height(), expected.mHeight);
  EXPECT_EQ(graphics.GetDrawScale(), expected.mScale);
}

TEST_F(EditorGeometry, EveryResizeKeepsToTheSizeLimitsAndTheScaleRange)
{
  const struct
  {
    Geometry mAsked;
    Geometry mApplied;
  } cases[] = {
      {{300, 600, 1.5f}, {300, 600, 1.5f}},
      {{194, 527, 3.0f}, {194, 527, 2.0f}},
      {{194, 527, 0.1f}, {194, 527, 0.5f}},
      {{194, 527, 2.0f}, {194, 527, 2.0f}},
      {{194, 527, 0.5f}, {194, 527, 0.5f}},
      {{10, 10, 1.0f}, {97, 263, 1.0f}},
      {{5000, 5000, 1.0f}, {388, 1054, 1.0f}},
      {{-1, 0, 1.0f}, {97, 263, 1.0f}},
      // A scale that is not finite or not positive keeps the current one, 1.0 here.
      {{194, 527, kNaN}, {194, 527, 1.0f}},
      {{300, 600, kNaN}, {300, 600, 1.0f}},
      {{194, 527, kInfinity}, {194, 527, 1.0f}},
      {{194, 527, -kInfinity}, {194, 527, 1.0f}},
      {{194, 527, -2.0f}, {194, 527, 1.0f}},
      {{194, 527, 0.0f}, {194, 527, 1.0f}},
  };
  IGraphics& graphics = Open();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message()
                 << c.mAsked.mWidth << " x " << c.mAsked.mHeight << " at " << c.mAsked.mScale);
    // Each case starts from 194 x 527 at 1.0, so a refused scale is expected to leave exactly 1.0.
    mPlugin->ResizeEditorGraphics(194, 527, 1.0f, true);
    mPlugin->ResizeEditorGraphics(c.mAsked.mWidth, c.mAsked.mHeight, c.mAsked.mScale, true);
    ExpectGeometry(graphics, c.mApplied);
    // The window is the logical size times the draw scale, truncated: 300 x 1.5 gives 450, and the
    // limited 388 x 1.0 gives 388.
    EXPECT_EQ(graphics.WindowWidth(), int(int(c.mApplied.mWidth * c.mApplied.mScale)));
  }
}

TEST_F(EditorGeometry, AResizeToTheCurrentGeometryDoesNothing)
{
  IGraphics& graphics = Open();
  auto anyDirty = [&graphics] { return graphics.IsDirty(); };
  // Clearing the dirty flags first means any flag set later comes from the resize that follows.
  graphics.ForAllControls([](IControl& control) { control.ClearDirty(); });
  mPlugin->ResizeEditorGraphics(194, 527, 1.0f, true);
  mPlugin->ResizeEditorGraphics(194, 527, 7.0f, true); // limited to 2.0 ...
  graphics.ForAllControls([](IControl& control) { control.ClearDirty(); });
  // 9.0 is limited to 2.0, the scale already applied, so this call must mark no control dirty;
  // 1.25 in the next call differs and must.
  mPlugin->ResizeEditorGraphics(194, 527, 9.0f, true); // ... which it already is
  EXPECT_FALSE(anyDirty());
  mPlugin->ResizeEditorGraphics(194, 527, 1.25f, true);
  EXPECT_TRUE(anyDirty());
}

TEST_F(EditorGeometry, ReopeningMakesANewGraphicsObjectResizedToTheKeptGeometry)
{
  struct Made
  {
    Geometry mAtCreation;
    float mScreenScale;
    HINSTANCE mModule;
  };
  std::vector<Made> made;
  int layouts = 0;
  // The original factory is copied and captured by value, so the wrapper still calls it after
  // mPlugin->mGraphicsFactory is replaced.
  auto factory = mPlugin->mGraphicsFactory;
  mPlugin->mGraphicsFactory = [&made, factory]
  {
    IGraphics* graphics = factory();
    // The cast yields null for a graphics object of another platform type, and null is then
    // recorded as its module.
    auto* window = dynamic_cast<iplug::igraphics::IGraphicsWin*>(graphics);
    made.push_back(
        {Of(*graphics), graphics->GetScreenScale(), window ? window->mModuleHandle : nullptr});
    return graphics;
  };
  auto layout = mPlugin->mLayoutHandler;
  mPlugin->mLayoutHandler = [&layouts, layout](IGraphics* graphics)
  {
    ++layouts;
    layout(graphics);
  };

  IGraphics& first = Open();
  mPlugin->ResizeEditorGraphics(300, 600, 1.5f, true);
  mPlugin->CloseEditorWindow();
  EXPECT_EQ(mPlugin->GetUI(), nullptr);
  EXPECT_EQ(mPlugin->mKeptWidth, 300);
  EXPECT_EQ(mPlugin->mKeptHeight, 600);
  EXPECT_EQ(mPlugin->mKeptScale, 1.5f);

  IGraphics& second = Open();
  ASSERT_EQ(made.size(), 2u); // two graphics objects, each laid out once
  EXPECT_EQ(layouts, 2);
  for (const Made& m : made)
  {
    // Every graphics object is created at 194 x 527 at 1.0; the kept 300 x 600 at 1.5 is applied
    // only after creation.
    EXPECT_EQ(m.mAtCreation.mWidth, 194);
    EXPECT_EQ(m.mAtCreation.mHeight, 527);
    EXPECT_EQ(m.mAtCreation.mScale, 1.0f);
    EXPECT_EQ(m.mScreenScale, 1.0f);
    EXPECT_EQ(m.mModule, gModuleHandle);
  }
  ExpectGeometry(second, {300, 600, 1.5f});
  EXPECT_EQ(second.NControls(), 6); // laid out afresh, not on top of the old controls
  (void)first;
}

TEST_F(EditorGeometry, ACopiedMakeGraphicsFunctionMakesEditorsOfTheSamePlugin)
{
  const CreateEditorGraphicsFunction copy = mPlugin->mGraphicsFactory;
  // These graphics objects are never opened in a window, so unique_ptr owns and deletes them.
  std::unique_ptr<IGraphics> fromCopy(copy());
  std::unique_ptr<IGraphics> fromOriginal(mPlugin->mGraphicsFactory());
  EXPECT_EQ(fromCopy->GetDelegate(), mPlugin.get());
  EXPECT_EQ(fromOriginal->GetDelegate(), mPlugin.get());
  // A copy of the factory makes a separate object each call, yet both are delegated to the same
  // plugin.
  EXPECT_NE(fromCopy.get(), fromOriginal.get());
}

TEST_F(EditorGeometry, AChunkWrittenWithTheEditorOpenHoldsItsSizeAndScale)
{
  Open();
  const std::vector<uint8_t> atDefault = {0xC2, 0x00, 0x00, 0x00, 0x0F, 0x02,
                                          0x00, 0x00, 0x00, 0x00, 0x80, 0x3F};
  std::vector<uint8_t> chunk = Chunk();
  // With kParamCount 5, 52 bytes is a 12-byte geometry header followed by five 8-byte values, the
  // same layout Restore writes.
  ASSERT_EQ(chunk.size(), 52u);
  EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 12), atDefault);

  mPlugin->ResizeEditorGraphics(300, 600, 1.5f, true);
  chunk = Chunk();
  const std::vector<uint8_t> resized = {0x2C, 0x01, 0x00, 0x00, 0x58, 0x02,
                                        0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F};
  EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 12), resized);

  mPlugin->CloseEditorWindow(); // the closed editor's geometry is still written
  chunk = Chunk();
  EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 12), resized);
}

TEST_F(EditorGeometry, ARestoreResizesTheOpenEditorOnlyWhenAllThreeAreNonZero)
{
  IGraphics& graphics = Open();
  mPlugin->ResizeEditorGraphics(300, 600, 1.5f, true);
  // Each of these has a zero width, height or scale, so none of them may move the editor off 300 x
  // 600 at 1.5.
  const Geometry untouched[] = {{0, 527, 1.0f}, {194, 0, 1.0f}, {194, 527, 0.0f}, {0, 0, 0.0f}};
  for (const Geometry& g : untouched)
  {
    Restore(g.mWidth, g.mHeight, g.mScale, kDefaults);
    ExpectGeometry(graphics, {300, 600, 1.5f});
  }
  Restore(250, 700, 1.25f, kDefaults);
  ExpectGeometry(graphics, {250, 700, 1.25f});
  Restore(5000, 5000, 9.0f, kDefaults); // limited like any resize
  ExpectGeometry(graphics, {388, 1054, 2.0f});
  // NaN is not zero, so the size is applied, but as a scale it is refused and 2.0 stays; the
  // window is then 200 x 2 = 400 wide.
  Restore(200, 500, kNaN, kDefaults); // counts as non-zero; the scale stays
  ExpectGeometry(graphics, {200, 500, 2.0f});
  EXPECT_EQ(graphics.WindowWidth(), 400);
  EXPECT_EQ(mPlugin->mKeptWidth, 0); // nothing kept while the editor is open
}

TEST_F(EditorGeometry, ARestoreUpdatesTheOpenEditorsControls)
{
  IGraphics& graphics = Open();
  const double restored[kParamCount] = {15.0, -15.0, 7.5, 0.0, 1.0};
  Restore(194, 527, 1.0f, restored);
  // Controls hold normalised values: 15 maps to 1.0 and -15 to 0.0 in the first two.
  const double expected[kParamCount] = {1.0, 0.0, 0.75, 0.0, 1.0};
  int bound = 0;
  graphics.ForAllControls(
      [&](IControl& control)
      {
        const int paramIdx = control.GetParamIdx();
        // Controls bound to no parameter report a negative index and are skipped.
        if (paramIdx < 0) return;
        ++bound;
        EXPECT_DOUBLE_EQ(control.GetValue(), expected[paramIdx]) << "parameter " << paramIdx;
      });
  // The number of controls bound to a parameter must equal the parameter count.
  EXPECT_EQ(bound, kParamCount);
}

} // namespace
