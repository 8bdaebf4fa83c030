/*
 * Loads a whole TrueType file into memory for stb_truetype and sets lines of text with it. The
 * stbtt_fontinfo in Font reads from mFontData, so the bytes must live as long as mFont. Measure
 * adds up advances, kerning and tracking. Draw uses Measure to place the line by its alignment,
 * then rasterises each glyph at its fractional pen position and blends its coverage onto the
 * canvas.
 */
#include "TextRenderer.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace vuno::artwork
{

struct TextRenderer::Font
{
  stbtt_fontinfo mInfo;
};

TextRenderer::TextRenderer(const std::string& fontPath) : mFont(std::make_unique<Font>())
{
  std::ifstream file(fontPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open font " + fontPath);
  mFontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Only the first font in the file (index 0) is used; the empty check stops stb_truetype from
  // reading an empty buffer.
  if (mFontData.empty() || !stbtt_InitFont(&mFont->mInfo, mFontData.data(),
                                           stbtt_GetFontOffsetForIndex(mFontData.data(), 0)))
    throw std::runtime_error("not a TrueType font: " + fontPath);
}

TextRenderer::~TextRenderer() = default;

float TextRenderer::Measure(const std::string& text, const TextStyle& style) const
{
  // The scale maps the em square, not ascent to descent, onto mEmSize pixels.
  const float scale = stbtt_ScaleForMappingEmToPixels(&mFont->mInfo, style.mEmSize);
  float width = 0.0f;
  for (size_t i = 0; i < text.size(); ++i)
  {
    int advance = 0, leftBearing = 0;
    stbtt_GetCodepointHMetrics(&mFont->mInfo, text[i], &advance, &leftBearing);
    width += advance * scale;
    // Tracking goes only between letters, so the width ends at the last letter's advance.
    if (i + 1 < text.size())
      width += stbtt_GetCodepointKernAdvance(&mFont->mInfo, text[i], text[i + 1]) * scale +
               style.mTracking;
  }
  return width;
}

float TextRenderer::CapHeight(const TextStyle& style) const
{
  const float scale = stbtt_ScaleForMappingEmToPixels(&mFont->mInfo, style.mEmSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBox(&mFont->mInfo, 'H', &x0, &y0, &x1, &y1);
  // y1 is the top of 'H' in font units, which point up from the baseline.
  return y1 * scale;
}

void TextRenderer::Draw(Canvas& canvas, const std::string& text, const TextStyle& style, float x,
                        float y, Align align, const Rgba& colour) const
{
  const float scale = stbtt_ScaleForMappingEmToPixels(&mFont->mInfo, style.mEmSize);
  const float width = Measure(text, style);
  // A centred line at x = 100 that is 40 pixels wide starts at penX = 80.
  float penX = align == Align::kLeft ? x : (align == Align::kCentre ? x - width * 0.5f : x - width);
  // The baseline splits into a whole pixel and a fraction, and the fraction goes to stb_truetype
  // as a sub-pixel shift; y = 52.3 gives row 52 and a shift of 0.3.
  const float baselineFloor = std::floor(y);
  const float shiftY = y - baselineFloor;
  std::vector<unsigned char> glyph;
  for (size_t i = 0; i < text.size(); ++i)
  {
    const int codepoint = static_cast<unsigned char>(text[i]);
    const float penFloor = std::floor(penX);
    const float shiftX = penX - penFloor;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&mFont->mInfo, codepoint, scale, scale, shiftX, shiftY, &x0,
                                        &y0, &x1, &y1);
    // The box is relative to the pen and the baseline, with y pointing down. A glyph with no area,
    // such as a space, is not rasterised but still advances the pen.
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0)
    {
      glyph.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      stbtt_MakeCodepointBitmapSubpixel(&mFont->mInfo, glyph.data(), w, h, w, scale, scale, shiftX,
                                        shiftY, codepoint);
      for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
        {
          const unsigned char cover = glyph[static_cast<size_t>(row) * w + column];
          // Coverage from 0 to 255 becomes opacity; zero is skipped.
          if (cover)
            canvas.Paint(static_cast<int>(penFloor) + x0 + column,
                         static_cast<int>(baselineFloor) + y0 + row, colour, cover / 255.0f);
        }
    }
    int advance = 0, leftBearing = 0;
    stbtt_GetCodepointHMetrics(&mFont->mInfo, codepoint, &advance, &leftBearing);
    penX += advance * scale + style.mTracking;
    if (i + 1 < text.size())
      penX += stbtt_GetCodepointKernAdvance(&mFont->mInfo, codepoint, text[i + 1]) * scale;
  }
}

} // namespace vuno::artwork
