// A float RGBA drawing surface for the artwork generator, with the signed-distance helpers
// the pictures are drawn from. Everything here is plain arithmetic in a fixed order, so the
// same program draws the same pixels on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace vuno::artwork
{

// A straight (not premultiplied) colour, each component 0 to 1.
struct Rgba
{
  float r;
  float g;
  float b;
  float a;
};

// 0xRRGGBB as an opaque colour, or with the given alpha.
Rgba Hex(uint32_t rgb, float alpha = 1.0f);
// Linear blend from a (t = 0) to b (t = 1), alpha included.
Rgba Mix(const Rgba& a, const Rgba& b, float t);
// The colour with its red, green and blue moved by delta (clamped to 0..1).
Rgba Brighten(const Rgba& colour, float delta);

float Clamp01(float value);
float SmoothStep(float edge0, float edge1, float x);
// Anti-aliased coverage of a pixel whose centre lies signedDistance pixels outside a shape
// (negative inside): a one-pixel ramp across the edge.
float Coverage(float signedDistance);

// Signed distances, in pixels, from the point (px, py).
float CircleDistance(float px, float py, float cx, float cy, float radius);
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
float RoundedRectDistance(float px, float py, float left, float top, float right, float bottom,
                          float radius);

// Deterministic noise in [-1, 1]: per lattice point, and smoothly interpolated along x.
float HashNoise(int x, int y, uint32_t seed);
float ValueNoise1D(float x, int row, uint32_t seed);

class Canvas
{
public:
  Canvas(int width, int height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Paints colour over pixel (x, y) with the given coverage (source-over, premultiplied).
  // Pixels outside the canvas are ignored.
  void Paint(int x, int y, const Rgba& colour, float coverage);

  // Runs shade(pixelCentreX, pixelCentreY, colourOut) for every pixel whose centre lies in
  // the box and paints the colour with the coverage it returns.
  template <class Shader> void Fill(float left, float top, float right, float bottom, Shader shade)
  {
    const int x0 = ClampX(static_cast<int>(left) - 1), x1 = ClampX(static_cast<int>(right) + 1);
    const int y0 = ClampY(static_cast<int>(top) - 1), y1 = ClampY(static_cast<int>(bottom) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
      {
        Rgba colour{0, 0, 0, 0};
        const float coverage = shade(x + 0.5f, y + 0.5f, colour);
        if (coverage > 0.0f) Paint(x, y, colour, coverage);
      }
  }

  // Copies a w x h region whose top-left pixel is (x, y) into dest at (destX, destY).
  void CopyTo(Canvas& dest, int x, int y, int w, int h, int destX, int destY) const;

  // Straight 8-bit RGBA, four bytes per pixel, rows top to bottom. A pixel whose alpha rounds
  // to 0 becomes 0, 0, 0, 0.
  std::vector<uint8_t> ToRgba8() const;

private:
  int ClampX(int x) const { return x < 0 ? 0 : (x > mWidth ? mWidth : x); }
  int ClampY(int y) const { return y < 0 ? 0 : (y > mHeight ? mHeight : y); }

  int mWidth;
  int mHeight;
  std::vector<Rgba> mPixels; // premultiplied, row by row
};

} // namespace vuno::artwork
