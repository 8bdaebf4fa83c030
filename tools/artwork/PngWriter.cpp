/*
 * Builds a palette PNG in memory, then writes it: the signature, IHDR, PLTE, an optional tRNS, one
 * deflated IDAT and IEND. PutChunk frames each chunk with its big-endian length and CRC-32.
 * WritePalettePng encodes before it opens the file, so a bad palette or a deflate failure throws
 * before the file is created or truncated.
 */
#include "PngWriter.h"

#include <fstream>
#include <stdexcept>

#include <zlib.h>

namespace vuno::artwork
{
namespace
{

// Most significant byte first, as PNG stores all integers; a width of 388 becomes 00 00 01 84.
void PutUint32(std::vector<uint8_t>& out, uint32_t value)
{
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data)
{
  PutUint32(out, static_cast<uint32_t>(data.size()));
  const size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC starts at typeStart, after the length, so it covers the type and the data but not the
  // length.
  const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
  PutUint32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> EncodePalettePng(const IndexedPicture& picture)
{
  if (picture.mPalette.empty() || picture.mPalette.size() > 256)
    throw std::invalid_argument("a palette PNG needs 1 to 256 colours");

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

  std::vector<uint8_t> header;
  PutUint32(header, static_cast<uint32_t>(picture.mWidth));
  PutUint32(header, static_cast<uint32_t>(picture.mHeight));
  header.insert(header.end(), {8, 3, 0, 0, 0}); // depth 8, palette, deflate, adaptive, no interlace
  PutChunk(png, "IHDR", header);

  std::vector<uint8_t> palette, alphas;
  for (const PaletteColour& c : picture.mPalette)
  {
    palette.insert(palette.end(), {c[0], c[1], c[2]});
    alphas.push_back(c[3]);
  }
  PutChunk(png, "PLTE", palette);
  // tRNS entries left off the end count as opaque, so trailing 255s are dropped; alphas {0, 255,
  // 255} shrink to {0}, and an all-opaque palette writes no tRNS.
  while (!alphas.empty() && alphas.back() == 255)
    alphas.pop_back();
  if (!alphas.empty()) PutChunk(png, "tRNS", alphas);

  // Every row with filter type 0: the usual choice for palette pictures.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(picture.mHeight) * (picture.mWidth + 1));
  for (int y = 0; y < picture.mHeight; ++y)
  {
    // Each row starts with its filter byte, so a row takes width + 1 bytes.
    raw.push_back(0);
    // mIndices is read row by row, width entries per row, so it must hold at least width × height
    // indices.
    const auto row = picture.mIndices.begin() + static_cast<ptrdiff_t>(y) * picture.mWidth;
    raw.insert(raw.end(), row, row + picture.mWidth);
  }
  // compressBound is zlib's worst-case output size; compress2 writes a zlib stream, which is the
  // form IDAT holds, and packedSize comes back as the real length.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("deflate failed");
  packed.resize(packedSize);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

void WritePalettePng(const IndexedPicture& picture, const std::string& path)
{
  const std::vector<uint8_t> png = EncodePalettePng(picture);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

} // namespace vuno::artwork
