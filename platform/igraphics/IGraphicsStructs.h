// The small value types of the drawing toolkit: colours, rectangles, text styles, mouse
// modifiers, and the picture records that controls draw from.
#pragma once

#include <algorithm>
#include <string>

namespace iplug
{
namespace igraphics
{

constexpr int kNoParameter = -1; // a control bound to no parameter
constexpr int kNoTag = -1;       // a control without a tag

// A colour: alpha, red, green, blue, each 0 to 255.
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor& other) const
  {
    return A == other.A && R == other.R && G == other.G && B == other.B;
  }
  constexpr bool operator!=(const IColor& other) const { return !(*this == other); }
};

constexpr IColor COLOR_TRANSPARENT{0, 0, 0, 0};
constexpr IColor COLOR_BLACK{255, 0, 0, 0};
constexpr IColor COLOR_WHITE{255, 255, 255, 255};

// A rectangle in logical pixels: left, top, right, bottom. Contains() is half-open, so two
// rectangles that share an edge never both hold a point.
struct IRECT
{
  float L = 0.0f;
  float T = 0.0f;
  float R = 0.0f;
  float B = 0.0f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); } // horizontal centre
  constexpr float MH() const { return 0.5f * (T + B); } // vertical centre
  constexpr bool Empty() const { return !(R > L && B > T); }

  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  constexpr bool Intersects(const IRECT& o) const
  {
    return !Empty() && !o.Empty() && L < o.R && o.L < R && T < o.B && o.T < B;
  }
  // The smallest rectangle holding both; an empty side is ignored.
  IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  // A w x h rectangle with the same centre.
  constexpr IRECT GetCentredInside(float w, float h) const
  {
    return IRECT(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
  }
  constexpr IRECT GetPadded(float padding) const
  {
    return IRECT(L - padding, T - padding, R + padding, B + padding);
  }
  constexpr IRECT GetTranslated(float x, float y) const
  {
    return IRECT(L + x, T + y, R + x, B + y);
  }
  constexpr bool operator==(const IRECT& o) const
  {
    return L == o.L && T == o.T && R == o.R && B == o.B;
  }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }
};

enum class EAlign
{
  Near,
  Center,
  Far
};

enum class EVAlign
{
  Top,
  Middle,
  Bottom
};

enum class EDirection
{
  Vertical,
  Horizontal
};

// Size mode of the corner handle: Scale changes the draw scale, Size the logical size.
enum class EUIResizerMode
{
  Scale = 0,
  Size = 1
};

// A text style: size in logical pixels, colour, font identifier (as given to
// IGraphics::LoadFontResource), and alignment within the bounds it is drawn in.
struct IText
{
  static constexpr int kMaxFontIDLength = 64;

  float mSize = 14.0f;
  IColor mFGColor = COLOR_BLACK;
  char mFont[kMaxFontIDLength] = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;

  IText() = default;
  IText(float size, const IColor& color, const char* font = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle);
};

// The framework's default text style: "Roboto-Regular", 14, black, centred.
extern const IText DEFAULT_TEXT;

// Mouse buttons and modifier keys at a mouse event: left, right, Shift, Ctrl, Alt.
struct IMouseMod
{
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
};

// A picture as the drawing layer holds it: a NanoVG image (0 while no drawing context
// exists, e.g. in a graphics object whose window never opened), its stored pixel size, and
// the scale of the stored variant it came from. Owned by the graphics object's picture
// store; controls only point at it.
struct APIBitmap
{
  int mImage = 0; // NanoVG image handle, 0 when not uploaded
  int mWidth = 0; // stored pixels
  int mHeight = 0;
  int mScale = 1;            // the scale of the resource variant: 2 for a "@2x" picture
  std::string mResourceName; // the resource it was found under, e.g. "BG@2x.png"
};

// The picture record that LoadBitmapResource returns (the framework's BitmapRef): the
// drawing-side picture, the logical size (stored size / stored scale, truncated), the frame
// count, the strip direction and the requested name. A copyable value; copies share the
// picture, which stays with the graphics object. A missing picture gives an empty record:
// no picture, size 0 x 0 and no frames (N() == 0); FrameWidth()/FrameHeight() are 0 then,
// never a division by zero.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(APIBitmap* bitmap, int nFrames, bool framesAreHorizontal, const char* name);

  APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  bool IsValid() const { return mAPIBitmap != nullptr && mN > 0; }
  int W() const { return mW; } // logical width of the whole strip
  int H() const { return mH; } // logical height of the whole strip
  int N() const { return mN; } // frame count; 0 for a missing picture
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  // Logical size of one frame (integer division of the strip by the frame count).
  int FrameWidth() const { return mN > 0 ? (mFramesAreHorizontal ? mW / mN : mW) : 0; }
  int FrameHeight() const { return mN > 0 ? (mFramesAreHorizontal ? mH : mH / mN) : 0; }
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->mScale : 0; }
  const std::string& GetResourceName() const { return mResourceName; } // as requested

private:
  APIBitmap* mAPIBitmap = nullptr;
  int mW = 0;
  int mH = 0;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

using BitmapRef = IBitmap;

} // namespace igraphics
} // namespace iplug
