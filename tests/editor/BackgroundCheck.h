// Compares an editor picture at draw scale s (window pixels, 0xRRGGBB row by row) with the
// stored background: every pixel outside the controls shows the stored pixel under its
// centre (nearest sampling) or one next to it where the centre falls on a texel edge.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <stb/stb_image.h>

#include "IGraphicsResources.h"
#include "IGraphicsStructs.h"
#include "TestImage.h"

namespace vuno_test
{

// The background picture as stored (388 x 1055), as 0xRRGGBB.
inline std::vector<uint32_t> StoredBackground(int& width, int& height)
{
  const void* data = nullptr;
  int size = 0;
  std::vector<uint32_t> pixels;
  width = height = 0;
  if (!iplug::igraphics::FindModuleResource(TestImage(), "BG@2X.PNG", "PNG", data, size))
    return pixels;
  int channels = 0;
  stbi_uc* rgba =
      stbi_load_from_memory(static_cast<const stbi_uc*>(data), size, &width, &height, &channels, 4);
  if (!rgba) return pixels;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
  stbi_image_free(rgba);
  return pixels;
}

inline bool NearlyEqual(uint32_t a, uint32_t b)
{
  for (int shift : {0, 8, 16})
  {
    const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (difference < -1 || difference > 1) return false;
  }
  return true;
}

struct BackgroundComparison
{
  int mCompared = 0;
  int mMismatched = 0;
};

// screen: width x height window pixels of the editor drawn at `scale` window pixels per
// logical pixel (draw scale times screen scale).
inline BackgroundComparison CompareWithBackground(const std::vector<uint32_t>& screen, int width,
                                                  int height, float scale)
{
  // The editor's rectangles that are not background: the five parameter controls and the
  // corner handle (drawn faintly over the background).
  static const iplug::igraphics::IRECT kNotBackground[] = {
      {35, 75, 121, 161},   {35, 204, 121, 290}, {26, 335, 130, 439},
      {138, 462, 168, 492}, {5, 13, 79, 38},     {174, 507, 194, 527},
  };
  BackgroundComparison result;
  int storedWidth = 0, storedHeight = 0;
  const std::vector<uint32_t> stored = StoredBackground(storedWidth, storedHeight);
  if (stored.empty() || screen.size() != size_t(width) * size_t(height)) return result;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const float lx = (x + 0.5f) / scale; // logical position of the pixel's centre
      const float ly = (y + 0.5f) / scale;
      bool background = lx < 194.0f && ly < 527.0f;
      for (const auto& r : kNotBackground)
        if (r.GetPadded(1.0f).Contains(lx, ly)) background = false;
      if (!background) continue;
      const int u = int(lx * storedWidth / 194.0f);
      const int v = int(ly * storedHeight / 527.0f);
      bool matched = false;
      for (int dv = -1; dv <= 1 && !matched; ++dv)
        for (int du = -1; du <= 1 && !matched; ++du)
        {
          const int su = std::clamp(u + du, 0, storedWidth - 1);
          const int sv = std::clamp(v + dv, 0, storedHeight - 1);
          matched = NearlyEqual(screen[size_t(y) * size_t(width) + size_t(x)],
                                stored[size_t(sv) * size_t(storedWidth) + size_t(su)]);
        }
      ++result.mCompared;
      if (!matched) ++result.mMismatched;
    }
  return result;
}

} // namespace vuno_test
