// Lettering for the artwork: rasterises a TrueType font with stb_truetype and paints the
// glyph coverage onto a canvas at sub-pixel positions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace vuno::artwork
{

enum class Align
{
  kLeft,
  kCentre,
  kRight
};

// How a line of text is set: size of the em square and extra space after each letter, both
// in canvas pixels.
struct TextStyle
{
  float mEmSize;
  float mTracking;
};

class TextRenderer
{
public:
  // Reads the font file; throws std::runtime_error when it is missing or not a font.
  explicit TextRenderer(const std::string& fontPath);
  ~TextRenderer();

  // Advance width of the line in pixels (tracking after every letter but the last).
  float Measure(const std::string& text, const TextStyle& style) const;
  // Height of a capital letter above the baseline, in pixels.
  float CapHeight(const TextStyle& style) const;

  // Paints the line with its baseline at y; x is its left edge, centre or right edge.
  void Draw(Canvas& canvas, const std::string& text, const TextStyle& style, float x, float y,
            Align align, const Rgba& colour) const;

private:
  struct Font;
  std::vector<unsigned char> mFontData;
  std::unique_ptr<Font> mFont;
};

} // namespace vuno::artwork
