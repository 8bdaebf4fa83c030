// Writes an indexed picture as an 8-bit palette PNG (colour type 3, bit depth 8), with a
// tRNS chunk only when a palette colour is not opaque.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PaletteQuantizer.h"

namespace vuno::artwork
{

// The complete PNG file. Same picture, same bytes.
std::vector<uint8_t> EncodePalettePng(const IndexedPicture& picture);

// Writes the PNG to path; throws std::runtime_error when the file cannot be written.
void WritePalettePng(const IndexedPicture& picture, const std::string& path);

} // namespace vuno::artwork
