/*
 * Implements the colour helpers, signed-distance functions, deterministic noise and the canvas
 * declared alongside. A shape is drawn by Canvas::Fill calling a shader that returns a signed
 * distance, which Coverage turns into a one-pixel anti-aliased ramp. Paint then composites
 * source-over into premultiplied float pixels. ToRgba8 divides the premultiplication back out and
 * rounds to bytes. The noise comes only from integer hashing, with no random state, so the grain
 * is the same on every run.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace vuno::artwork
{

Rgba Hex(uint32_t rgb, float alpha)
{
  // Each channel is one byte of the 24-bit value divided by 255: 0x80ff00 gives red 128/255 ≈
  // 0.502, green 1 and blue 0.
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
          alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
  // t is not clamped, so a t outside 0..1 extrapolates past a or b instead of stopping at them.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgba Brighten(const Rgba& colour, float delta)
{
  // Alpha is left as it is, and each channel is clamped on its own, so a channel that is already
  // at 1 stays there while the others keep rising.
  return {Clamp01(colour.r + delta), Clamp01(colour.g + delta), Clamp01(colour.b + delta),
          colour.a};
}

float Clamp01(float value)
{
  return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float SmoothStep(float edge0, float edge1, float x)
{
  // At or below edge0 this gives 0, at or above edge1 it gives 1, and in between the cubic 3t² −
  // 2t³ has zero slope at both ends. For example, edges 0..1 and x 0.25 give 0.0625 × 2.5 =
  // 0.15625.
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

float Coverage(float signedDistance)
{
  // A pixel centre exactly on the edge gets coverage 0.5. A centre half a pixel or more inside
  // gets full coverage, and one half a pixel or more outside gets none. For example, a distance of
  // 0.2 gives 0.3.
  return Clamp01(0.5f - signedDistance);
}

float CircleDistance(float px, float py, float cx, float cy, float radius)
{
  // The result is negative inside the circle and zero on its rim.
  return std::hypot(px - cx, py - cy) - radius;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
  const float dx = bx - ax, dy = by - ay;
  const float lengthSquared = dx * dx + dy * dy;
  // t is the point's projection onto the line ab, as a fraction of the segment. Clamping t makes
  // the nearest point an endpoint beyond either end, and a zero-length segment measures from a.
  // For example, a (0,0), b (10,0) and p (15,3) give t 1.5, clamped to 1, so the distance is
  // hypot(5,3) ≈ 5.83. The result is never negative, so callers subtract a half-width to get a
  // stroke.
  float t = lengthSquared > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0.0f;
  t = Clamp01(t);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

float RoundedRectDistance(float px, float py, float left, float top, float right, float bottom,
                          float radius)
{
  const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
  // q is the point's offset beyond the box shrunk by radius on every side. Outside, the distance
  // is Euclidean to that inner box; inside, it is the negative distance to the nearest side.
  // Subtracting radius then rounds the corners. For example, a box 0..10 by 0..10 with radius 2
  // and p (5,5) gives qx = qy = −3, so the result is −3 − 2 = −5.
  const float qx = std::fabs(px - cx) - ((right - left) * 0.5f - radius);
  const float qy = std::fabs(py - cy) - ((bottom - top) * 0.5f - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float HashNoise(int x, int y, uint32_t seed)
{
  // A small integer mixer: fixed arithmetic, so the grain is the same on every run.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  // Alternating xor-shifts and multiplies spread the bits of x, y and seed across the whole word.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // The low 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in [−1, 1).
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x800000) - 1.0f;
}

float ValueNoise1D(float x, int row, uint32_t seed)
{
  // floor, rather than truncation, keeps a negative x in the cell to its left. The lattice values
  // at i and i + 1 on the same row are blended with a smoothstepped weight, so the curve passes
  // exactly through each lattice value with zero slope there. For example, x 2.5 gives the mean of
  // the values at 2 and 3.
  const float cell = std::floor(x);
  const int i = static_cast<int>(cell);
  const float t = SmoothStep(0.0f, 1.0f, x - cell);
  return HashNoise(i, row, seed) * (1.0f - t) + HashNoise(i + 1, row, seed) * t;
}

// Every pixel starts fully transparent; the pixel count is computed in size_t.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height),
      mPixels(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba{0, 0, 0, 0})
{
}

void Canvas::Paint(int x, int y, const Rgba& colour, float coverage)
{
  // Pixels outside the canvas are dropped without a word, so shaders and fill boxes may run past
  // the edges.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  Rgba& dest = mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + x];
  // colour is straight, so it is premultiplied here by alpha times coverage, and the destination
  // keeps 1 − alpha of what it held. For example, opaque white at coverage 0.25 over opaque black
  // gives r, g and b of 0.25 and alpha 1.
  const float alpha = Clamp01(colour.a * coverage);
  const float keep = 1.0f - alpha;
  dest.r = colour.r * alpha + dest.r * keep;
  dest.g = colour.g * alpha + dest.g * keep;
  dest.b = colour.b * alpha + dest.b * keep;
  dest.a = alpha + dest.a * keep;
}

void Canvas::CopyTo(Canvas& dest, int x, int y, int w, int h, int destX, int destY) const
{
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column)
    {
      const int sx = x + column, sy = y + row, dx = destX + column, dy = destY + row;
      // A pixel is skipped if either its source or its destination falls outside, so only the
      // overlap is copied. The copy overwrites the destination; it does not blend.
      if (sx < 0 || sy < 0 || sx >= mWidth || sy >= mHeight) continue;
      if (dx < 0 || dy < 0 || dx >= dest.mWidth || dy >= dest.mHeight) continue;
      dest.mPixels[static_cast<size_t>(dy) * dest.mWidth + dx] =
          mPixels[static_cast<size_t>(sy) * mWidth + sx];
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const
{
  std::vector<uint8_t> out(mPixels.size() * 4);
  const auto toByte = [](float value)
  { return static_cast<uint8_t>(std::lround(Clamp01(value) * 255.0f)); };
  for (size_t i = 0; i < mPixels.size(); ++i)
  {
    const Rgba& p = mPixels[i];
    const uint8_t alpha = toByte(p.a);
    // Testing the rounded alpha before dividing also keeps the division below away from a zero or
    // tiny alpha.
    if (alpha == 0)
    {
      out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
      continue;
    }
    // This divides the premultiplication back out: premultiplied r 0.25 with alpha 0.5 gives
    // straight 0.5, which lround turns into byte 128.
    out[i * 4 + 0] = toByte(p.r / p.a);
    out[i * 4 + 1] = toByte(p.g / p.a);
    out[i * 4 + 2] = toByte(p.b / p.a);
    out[i * 4 + 3] = alpha;
  }
  return out;
}

} // namespace vuno::artwork
