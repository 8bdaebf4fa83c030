// Reduces a straight 8-bit RGBA picture to at most 256 palette colours: a variance-splitting
// median cut in premultiplied RGBA, refined by a few k-means passes, then nearest-colour
// mapping. Colours with transparency come first in the palette so that a PNG's tRNS chunk
// can stop at the last of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vuno::artwork
{

using PaletteColour = std::array<uint8_t, 4>; // straight R, G, B, A

struct IndexedPicture
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<PaletteColour> mPalette; // at most 256 entries
  std::vector<uint8_t> mIndices;       // one per pixel, rows top to bottom
};

// rgba: width x height pixels, four bytes each. Every colour in fixedColours gets a palette
// entry of its own, so pixels of exactly that colour keep it (at most 256 of them); the rest
// of the palette is fitted to the other pixels.
IndexedPicture Quantize(const std::vector<uint8_t>& rgba, int width, int height,
                        const std::vector<PaletteColour>& fixedColours = {});

// The picture expanded back to straight RGBA bytes.
std::vector<uint8_t> Expand(const IndexedPicture& picture);

// The distinct colours used by the given rectangle of an indexed picture, in palette order.
std::vector<PaletteColour> ColoursUsed(const IndexedPicture& picture, int x, int y, int w, int h);

} // namespace vuno::artwork
