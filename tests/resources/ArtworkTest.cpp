// The editor's committed pictures: stored sizes, 8-bit palette form, transparency, frame
// geometry, and the drawing rules the controls rely on (knob pointer angles, lamp states,
// the oversampling lettering matching the background, the scales lining up with the knobs).
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A PNG file as read from resources/: its header fields, which chunks it has, and its pixels
// decoded to straight RGBA.
struct Png
{
  int mWidth = 0;
  int mHeight = 0;
  int mBitDepth = 0;
  int mColourType = 0;
  bool mHasPalette = false;
  bool mHasTransparency = false; // a tRNS chunk
  std::vector<uint8_t> mRgba;

  const uint8_t* At(int x, int y) const
  {
    return &mRgba[(static_cast<size_t>(y) * mWidth + x) * 4];
  }
  double Luma(int x, int y) const
  {
    const uint8_t* p = At(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
};

uint32_t BigEndian(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

Png LoadPng(const std::string& name)
{
  Png png;
  std::ifstream file(std::string(VUNO_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
  {
    ADD_FAILURE() << name << " is not a PNG file";
    return png;
  }
  for (size_t pos = 8; pos + 12 <= bytes.size();)
  {
    const uint32_t length = BigEndian(&bytes[pos]);
    const std::string type(bytes.begin() + pos + 4, bytes.begin() + pos + 8);
    if (pos + 12 + length > bytes.size()) break;
    const uint8_t* data = &bytes[pos + 8];
    if (type == "IHDR" && length >= 13)
    {
      png.mWidth = static_cast<int>(BigEndian(data));
      png.mHeight = static_cast<int>(BigEndian(data + 4));
      png.mBitDepth = data[8];
      png.mColourType = data[9];
    }
    png.mHasPalette |= type == "PLTE";
    png.mHasTransparency |= type == "tRNS";
    pos += 12 + length;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels || w != png.mWidth || h != png.mHeight)
  {
    ADD_FAILURE() << name << " does not decode";
    stbi_image_free(pixels);
    return png;
  }
  png.mRgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return png;
}

struct Picture
{
  const char* mFile;
  int mWidth;
  int mHeight;
  int mFrames; // stacked top to bottom
  bool mTransparent;
};

const Picture kPictures[] = {
    {"BG@2x.png", 388, 1055, 1, false},     {"SKNOB@2x.png", 172, 10492, 61, true},
    {"BKNOB@2x.png", 208, 12688, 61, true}, {"BUTTON@2x.png", 60, 120, 2, true},
    {"OVER@2x.png", 148, 100, 2, false},
};

TEST(Artwork, PicturesHaveTheStoredSizesFormAndTransparency)
{
  for (const Picture& picture : kPictures)
  {
    SCOPED_TRACE(picture.mFile);
    const Png png = LoadPng(picture.mFile);
    ASSERT_FALSE(png.mRgba.empty());
    EXPECT_EQ(png.mWidth, picture.mWidth);
    EXPECT_EQ(png.mHeight, picture.mHeight);
    EXPECT_EQ(png.mColourType, 3); // palette
    EXPECT_EQ(png.mBitDepth, 8);
    EXPECT_TRUE(png.mHasPalette);
    EXPECT_EQ(png.mHasTransparency, picture.mTransparent);
    EXPECT_EQ(png.mHeight % picture.mFrames, 0);

    size_t clear = 0, solid = 0;
    for (size_t i = 3; i < png.mRgba.size(); i += 4)
    {
      clear += png.mRgba[i] == 0;
      solid += png.mRgba[i] == 255;
    }
    if (picture.mTransparent)
    {
      EXPECT_GT(clear, 0u);
      EXPECT_GT(solid, 0u);
    }
    else
      EXPECT_EQ(solid, png.mRgba.size() / 4);
  }
}

TEST(Artwork, StripFramesAreSquareWithClearBorders)
{
  // A drawn pixel at a frame's edge would show at the neighbouring frame's edge when the
  // strip is filtered: two stored pixels inside every frame edge stay fully transparent.
  constexpr int kBorder = 2;
  for (const Picture& picture : kPictures)
  {
    if (!picture.mTransparent) continue;
    SCOPED_TRACE(picture.mFile);
    const Png png = LoadPng(picture.mFile);
    ASSERT_FALSE(png.mRgba.empty());
    const int size = png.mHeight / picture.mFrames;
    ASSERT_EQ(size, png.mWidth);
    int drawn = 0;
    for (int frame = 0; frame < picture.mFrames; ++frame)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
          const bool border =
              x < kBorder || y < kBorder || x >= size - kBorder || y >= size - kBorder;
          if (border && png.At(x, frame * size + y)[3] != 0) ++drawn;
        }
    EXPECT_EQ(drawn, 0);
  }
}

// Where the pointer of a knob frame points: the angle, clockwise from straight up, of the
// centroid of the frame's bright pixels.
struct Pointer
{
  double mDx;
  double mDy;
  double mDegrees;
  int mPixels;
};

Pointer FindPointer(const Png& strip, int frame)
{
  const int size = strip.mWidth;
  const double centre = size * 0.5;
  double sumX = 0, sumY = 0;
  int count = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (strip.At(x, frame * size + y)[3] > 200 && strip.Luma(x, frame * size + y) > 190)
      {
        sumX += x + 0.5 - centre;
        sumY += y + 0.5 - centre;
        ++count;
      }
  Pointer p{0, 0, 0, count};
  if (count == 0) return p;
  p.mDx = sumX / count;
  p.mDy = sumY / count;
  p.mDegrees = std::atan2(p.mDx, -p.mDy) * 180.0 / kPi;
  return p;
}

TEST(Artwork, KnobPointerTurnsFiveDegreesPerFrame)
{
  for (const char* file : {"SKNOB@2x.png", "BKNOB@2x.png"})
  {
    SCOPED_TRACE(file);
    const Png strip = LoadPng(file);
    ASSERT_FALSE(strip.mRgba.empty());
    const int quarter = strip.mWidth / 8;

    // The named positions: straight up in frame 31, lower left in frame 1, lower right in 61.
    const Pointer middle = FindPointer(strip, 30), first = FindPointer(strip, 0),
                  last = FindPointer(strip, 60);
    EXPECT_LT(middle.mDy, -quarter);
    EXPECT_NEAR(middle.mDx, 0.0, 1.0);
    EXPECT_LT(first.mDx, 0.0);
    EXPECT_GT(first.mDy, 0.0);
    EXPECT_GT(last.mDx, 0.0);
    EXPECT_GT(last.mDy, 0.0);

    // Every frame k: (k - 31) x 5 degrees.
    for (int k = 1; k <= 61; ++k)
    {
      const Pointer p = FindPointer(strip, k - 1);
      ASSERT_GT(p.mPixels, 20) << "frame " << k;
      EXPECT_NEAR(p.mDegrees, (k - 31) * 5.0, 1.5) << "frame " << k;
    }
  }
}

TEST(Artwork, LampIsDarkInFrameOneAndLitWhiteInFrameTwo)
{
  const Png button = LoadPng("BUTTON@2x.png");
  ASSERT_FALSE(button.mRgba.empty());
  const auto lampLuma = [&](int frame)
  {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (std::hypot(x + 0.5 - 30, y + 0.5 - 30) < 15)
        {
          sum += button.Luma(x, frame * 60 + y);
          ++count;
        }
    return sum / count;
  };
  EXPECT_LT(lampLuma(0), 90.0);
  EXPECT_GT(lampLuma(1), 220.0);
  const uint8_t* centre = button.At(30, 60 + 30);
  EXPECT_GE(centre[0], 240);
  EXPECT_GE(centre[1], 240);
  EXPECT_GE(centre[2], 240);
}

TEST(Artwork, SwitchFrameOneIsTheBackgroundAndFrameTwoTurnsTheLetteringRed)
{
  // The switch lies at logical (5, 13) to (79, 38): stored pixels from (10, 26), 148 x 50.
  const Png background = LoadPng("BG@2x.png");
  const Png over = LoadPng("OVER@2x.png");
  ASSERT_FALSE(background.mRgba.empty());
  ASSERT_FALSE(over.mRgba.empty());
  int lettering = 0, reddened = 0, mismatched = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 148; ++x)
    {
      const uint8_t* rest = over.At(x, y);
      const uint8_t* on = over.At(x, 50 + y);
      const uint8_t* panel = background.At(10 + x, 26 + y);
      mismatched += !std::equal(rest, rest + 4, panel);
      if (over.Luma(x, y) > 180) // the off-white lettering at rest
      {
        ++lettering;
        EXPECT_LT(std::abs(rest[0] - rest[2]), 40) << x << ", " << y;
        reddened += on[0] > 170 && on[1] < 90 && on[2] < 90;
      }
    }
  EXPECT_EQ(mismatched, 0);
  EXPECT_GT(lettering, 300);
  EXPECT_EQ(reddened, lettering);
  // Away from the lettering the two frames show the same panel.
  for (int x = 0; x < 148; ++x)
    EXPECT_TRUE(std::equal(over.At(x, 0), over.At(x, 0) + 4, over.At(x, 50))) << x;
}

TEST(Artwork, ScaleMarksLineUpWithTheKnobFrames)
{
  // Around each knob place (centre x 78, in logical pixels) a mark every 30 degrees from -150
  // to +150 (every 3 dB, 0 dB straight up), as the knob's pointer turns; nothing bright
  // halfway between two marks.
  struct Scale
  {
    double mCentreY;
    double mInner; // ring searched, logical radius
    double mOuter;
  };
  const Scale scales[] = {{118, 31, 39}, {247, 31, 39}, {387, 38, 47}};
  const Png background = LoadPng("BG@2x.png");
  ASSERT_FALSE(background.mRgba.empty());
  const auto brightestOnRay = [&](const Scale& s, double degrees)
  {
    double brightest = 0;
    const double ux = std::sin(degrees * kPi / 180), uy = -std::cos(degrees * kPi / 180);
    for (double r = s.mInner * 2; r <= s.mOuter * 2; r += 0.5)
    {
      const int x = static_cast<int>(std::floor(78 * 2 + ux * r));
      const int y = static_cast<int>(std::floor(s.mCentreY * 2 + uy * r));
      brightest = std::fmax(brightest, background.Luma(x, y));
    }
    return brightest;
  };
  for (const Scale& s : scales)
    for (int mark = 0; mark < 11; ++mark)
    {
      const double degrees = -150.0 + 30.0 * mark;
      EXPECT_GT(brightestOnRay(s, degrees), 170.0) << s.mCentreY << " at " << degrees;
      if (mark < 10)
      {
        EXPECT_LT(brightestOnRay(s, degrees + 15.0), 110.0) << s.mCentreY << " at " << degrees;
      }
    }
}

TEST(Artwork, CornerUnderTheResizeHandleIsPlainPanel)
{
  // The bottom-right 19 x 19 logical pixels carry the corner handle: no lettering or marks.
  const Png background = LoadPng("BG@2x.png");
  ASSERT_FALSE(background.mRgba.empty());
  double brightest = 0;
  for (int y = background.mHeight - 38; y < background.mHeight; ++y)
    for (int x = background.mWidth - 38; x < background.mWidth; ++x)
      brightest = std::fmax(brightest, background.Luma(x, y));
  EXPECT_LT(brightest, 90.0);
}

} // namespace
