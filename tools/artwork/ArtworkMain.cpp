// vuno_artwork: draws the editor's pictures and writes them as palette PNGs.
//
//   vuno_artwork RESOURCE_DIR
//
// reads RESOURCE_DIR/Roboto-Regular.ttf and (over)writes BG@2x.png, SKNOB@2x.png,
// BKNOB@2x.png, BUTTON@2x.png and OVER@2x.png there. The drawing is deterministic: the same
// font gives the same bytes on every run.
#include <cstdio>
#include <exception>
#include <string>

#include "PaletteQuantizer.h"
#include "Pictures.h"
#include "PngWriter.h"

namespace
{
using namespace vuno::artwork;

void Save(const IndexedPicture& picture, const std::string& dir, const char* name)
{
  WritePalettePng(picture, dir + "/" + name);
  std::printf("%s: %d x %d, %zu colours\n", name, picture.mWidth, picture.mHeight,
              picture.mPalette.size());
}

IndexedPicture QuantizeCanvas(const Canvas& canvas, const std::vector<PaletteColour>& fixed = {})
{
  return Quantize(canvas.ToRgba8(), canvas.Width(), canvas.Height(), fixed);
}

// The oversampling switch: frame 1 is the background's own pixels where the switch lies, so
// the switch at rest cannot be told from the panel; frame 2 is the same place with the maker's
// lettering in red. The switch's palette starts with exactly the colours of frame 1.
IndexedPicture MakeSwitch(const Canvas& panel, const TextRenderer& text,
                          const IndexedPicture& background)
{
  const int w = kSwitchFrameWidth, h = kSwitchFrameHeight;
  const std::vector<uint8_t> bgPixels = Expand(background);
  Canvas redPanel = panel;
  DrawMakerName(redPanel, text, SwitchRed());
  const std::vector<uint8_t> redPixels = redPanel.ToRgba8();

  std::vector<uint8_t> strip(static_cast<size_t>(w) * h * 2 * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c)
      {
        const size_t source =
            (static_cast<size_t>(kSwitchTop + y) * kBackgroundWidth + kSwitchLeft + x) * 4 + c;
        strip[(static_cast<size_t>(y) * w + x) * 4 + c] = bgPixels[source];
        strip[(static_cast<size_t>(y + h) * w + x) * 4 + c] = redPixels[source];
      }
  return Quantize(strip, w, h * 2, ColoursUsed(background, kSwitchLeft, kSwitchTop, w, h));
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s RESOURCE_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  try
  {
    const TextRenderer text(dir + "/Roboto-Regular.ttf");
    const Canvas panel = DrawPanel();
    const IndexedPicture background = QuantizeCanvas(DrawBackground(panel, text));
    Save(background, dir, "BG@2x.png");
    Save(QuantizeCanvas(DrawKnobStrip(kSmallKnobFrame, 27.0f * kPixelScale)), dir, "SKNOB@2x.png");
    Save(QuantizeCanvas(DrawKnobStrip(kBigKnobFrame, 34.0f * kPixelScale)), dir, "BKNOB@2x.png");
    Save(QuantizeCanvas(DrawButtonStrip()), dir, "BUTTON@2x.png");
    Save(MakeSwitch(panel, text, background), dir, "OVER@2x.png");
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "vuno_artwork: %s\n", e.what());
    return 1;
  }
  return 0;
}
