/*
 * Draws the editor's pictures onto float canvases at S device pixels per logical pixel. DrawPanel
 * makes the brushed-metal plate. DrawBackground copies it and paints lettering, rules, screws, the
 * three dB scales and the button seat over it, later layers on top of earlier ones. DrawKnobStrip
 * and DrawButtonStrip stack animation frames vertically, each centred in a square of its own.
 * Every shape is a Canvas::Fill shader that turns a signed distance into coverage, so the order of
 * the Fill calls decides what covers what.
 */
#include "Pictures.h"

#include <cmath>
#include <string>

namespace vuno::artwork
{
namespace
{

constexpr float kPi = 3.14159265358979f;
// S converts the logical layout values below into canvas pixels.
constexpr float S = kPixelScale;

// Logical layout of the editor (x, y of centres; sizes in logical pixels).
constexpr float kKnobCentreX = 78.0f;
constexpr float kAttackCentreY = 118.0f;
constexpr float kSustainCentreY = 247.0f;
constexpr float kOutputCentreY = 387.0f;
constexpr float kButtonCentreX = 153.0f;
constexpr float kButtonCentreY = 477.0f;
constexpr float kSwitchCentreX = 42.0f;
constexpr float kSwitchCentreY = 25.5f;
constexpr float kHeaderRuleY = 46.0f;
constexpr float kFooterRuleY = 447.0f;
constexpr float kBottomScrewY = 511.0f;
constexpr float kCaptionBaseline = 514.0f;

// A dB scale: the arc band and its labels, by knob size.
struct ScaleGeometry
{
  float mBandRadius;  // centre line of the dark band
  float mBandHalf;    // half its width
  float mLabelRadius; // centres of the numbers
};
// Radii are in logical pixels; the big knob's scale lies further out than the small knobs'.
constexpr ScaleGeometry kSmallScale{35.0f, 2.6f, 44.5f};
constexpr ScaleGeometry kBigScale{42.5f, 2.8f, 52.0f};

constexpr float kScaleSweepDegrees = 150.0f; // -15 dB to +15 dB at -150 to +150 degrees

Rgba PanelBase()
{
  return Hex(0x2b2d31);
}
Rgba ScaleDark()
{
  return Hex(0x151618);
}

// Unit vector of an angle in degrees clockwise from straight up (y grows downwards).
void Direction(float degrees, float& x, float& y)
{
  // For example, 90 degrees gives (1, 0), pointing right, and 180 gives (0, 1), pointing straight
  // down.
  const float radians = degrees * kPi / 180.0f;
  x = std::sin(radians);
  y = -std::cos(radians);
}

// Angle of (dx, dy) in degrees clockwise from straight up, -180 to 180.
float AngleOf(float dx, float dy)
{
  // atan2(dx, −dy) inverts Direction: (1, 0) gives 90 and (0, −1) gives 0.
  return std::atan2(dx, -dy) * 180.0f / kPi;
}

// Printed ink with a faint dark edge below it, as on a silk-screened panel.
void DrawLabel(Canvas& canvas, const TextRenderer& text, const std::string& label,
               const TextStyle& style, float x, float y, Align align, const Rgba& colour)
{
  // The shadow is drawn first, one pixel lower and 45% black, so the ink covers all of it except
  // the fringe below.
  text.Draw(canvas, label, style, x, y + 1.0f, align, Hex(0x000000, 0.45f));
  text.Draw(canvas, label, style, x, y, align, colour);
}

TextStyle Logical(float emSize, float tracking)
{
  // Tracking is scaled by S along with the size.
  return {emSize * S, tracking * S};
}

void DrawScale(Canvas& canvas, const TextRenderer& text, float centreY, const ScaleGeometry& g)
{
  const float cx = kKnobCentreX * S, cy = centreY * S;
  const float band = g.mBandRadius * S, half = g.mBandHalf * S;
  // outer bounds the fill box 3 logical pixels beyond the band's outer edge, which also takes in
  // the round end caps.
  const float outer = band + half + 3.0f * S;

  // The dark band from -150 to +150 degrees with round ends.
  float endX = 0, endY = 0;
  Direction(kScaleSweepDegrees, endX, endY);
  canvas.Fill(cx - outer, cy - outer, cx + outer, cy + outer,
              [&](float px, float py, Rgba& c)
              {
                const float dx = px - cx, dy = py - cy;
                float distance = 0;
                // Within the sweep the distance is radial from the band's centre circle. Outside
                // it, the distance is to the end point nearer in x, which rounds the ends. +150
                // degrees lies at positive x, and its mirror at −endX serves the left side.
                if (std::fabs(AngleOf(dx, dy)) <= kScaleSweepDegrees)
                  distance = std::fabs(std::hypot(dx, dy) - band) - half;
                else
                {
                  const float sx = dx < 0 ? -endX : endX;
                  distance = std::hypot(dx - sx * band, dy - endY * band) - half;
                }
                c = ScaleDark();
                return Coverage(distance);
              });

  // Eleven marks every 3 dB; the ends and 0 dB reach further out.
  for (int mark = 0; mark < 11; ++mark)
  {
    // Mark 0 is at −150 degrees, mark 5 straight up and mark 10 at +150, each 30 degrees from the
    // next.
    const float degrees = -kScaleSweepDegrees + 30.0f * mark;
    const bool major = mark == 0 || mark == 5 || mark == 10;
    float ux = 0, uy = 0;
    Direction(degrees, ux, uy);
    // Marks start 1 logical pixel inside the band's inner edge. Major marks run 1.8 past its outer
    // edge, and minor marks stop 0.6 short of it.
    const float r0 = band - half + 1.0f * S, r1 = band + half + (major ? 1.8f : -0.6f) * S;
    const float halfWidth = (major ? 0.65f : 0.5f) * S;
    const float ax = cx + ux * r0, ay = cy + uy * r0, bx = cx + ux * r1, by = cy + uy * r1;
    // The segment's bounding box is padded by 4 device pixels so that the anti-aliased ends are
    // not clipped.
    canvas.Fill(std::fmin(ax, bx) - 4, std::fmin(ay, by) - 4, std::fmax(ax, bx) + 4,
                std::fmax(ay, by) + 4,
                [&](float px, float py, Rgba& c)
                {
                  c = PanelInk();
                  return Coverage(SegmentDistance(px, py, ax, ay, bx, by) - halfWidth);
                });
  }

  // Numbers 15 ... 0 ... 15 from lower left over the top to lower right, and the unit.
  static const char* const kLabels[11] = {"15", "12", "9", "6",  "3", "0",
                                          "3",  "6",  "9", "12", "15"};
  const TextStyle digits = Logical(7.0f, 0.0f);
  // Text is placed by baseline, so adding half the cap height centres the digits on the label
  // circle.
  const float halfCap = text.CapHeight(digits) * 0.5f;
  for (int mark = 0; mark < 11; ++mark)
  {
    float ux = 0, uy = 0;
    Direction(-kScaleSweepDegrees + 30.0f * mark, ux, uy);
    DrawLabel(canvas, text, kLabels[mark], digits, cx + ux * g.mLabelRadius * S,
              cy + uy * g.mLabelRadius * S + halfCap, Align::kCentre, PanelInk());
  }
  float lowX = 0, lowY = 0;
  Direction(kScaleSweepDegrees, lowX, lowY);
  // Using the +150-degree y places "dB" on the centre line, level with the two 15 labels.
  DrawLabel(canvas, text, "dB", digits, cx, cy + lowY * g.mLabelRadius * S + halfCap,
            Align::kCentre, PanelInk());
}

void DrawKnobName(Canvas& canvas, const TextRenderer& text, const std::string& name, float centreY,
                  const ScaleGeometry& g)
{
  // The name's baseline sits 9 logical pixels above the top of the label circle.
  const float baseline = (centreY - g.mLabelRadius - 9.0f) * S;
  DrawLabel(canvas, text, name, Logical(8.0f, 1.3f), kKnobCentreX * S, baseline, Align::kCentre,
            PanelInk());
}

// An engraved rule: a dark line with a light one below it.
void DrawRule(Canvas& canvas, float y, float left, float right)
{
  canvas.Fill(left * S, y * S - 2, right * S, y * S + 2,
              [&](float px, float py, Rgba& c)
              {
                // Only pixel centres within one device pixel of the rule line are painted: dark
                // above it, light at or below it.
                const bool dark = py < y * S;
                c = dark ? Hex(0x141517, 0.9f) : Hex(0x5a5d63, 0.6f);
                // The rule fades in over one pixel at each end.
                const float edge = std::fmin(px - left * S, right * S - px);
                return Clamp01(edge) * (std::fabs(py - y * S) < 1.0f ? 1.0f : 0.0f);
              });
}

// A recessed cross-head screw with its slot turned by slotDegrees.
void DrawScrew(Canvas& canvas, float x, float y, float slotDegrees)
{
  // The hole is drawn first, a little larger than the head, so a dark ring is left around the
  // head.
  const float cx = x * S, cy = y * S, head = 5.5f * S, hole = 6.4f * S;
  canvas.Fill(cx - hole - 2, cy - hole - 2, cx + hole + 2, cy + hole + 2,
              [&](float px, float py, Rgba& c)
              {
                c = Hex(0x101113);
                return Coverage(CircleDistance(px, py, cx, cy, hole));
              });
  canvas.Fill(cx - head - 2, cy - head - 2, cx + head + 2, cy + head + 2,
              [&](float px, float py, Rgba& c)
              {
                // Light from the upper left.
                const float t = Clamp01(((px - cx) + (py - cy)) / (2.0f * head) * 0.9f + 0.5f);
                // t is 0.5 at the centre and falls towards the upper left, where Mix takes the
                // lighter grey.
                c = Mix(Hex(0x9a9da3), Hex(0x3a3c40), t);
                return Coverage(CircleDistance(px, py, cx, cy, head));
              });
  // Two strokes at right angles form the cross. Each passes through the centre and reaches 72% of
  // the head radius each way.
  for (float degrees : {slotDegrees, slotDegrees + 90.0f})
  {
    float ux = 0, uy = 0;
    Direction(degrees, ux, uy);
    const float reach = head * 0.72f, halfWidth = 0.65f * S;
    canvas.Fill(cx - head, cy - head, cx + head, cy + head,
                [&](float px, float py, Rgba& c)
                {
                  c = Hex(0x18191b);
                  return Coverage(SegmentDistance(px, py, cx - ux * reach, cy - uy * reach,
                                                  cx + ux * reach, cy + uy * reach) -
                                  halfWidth);
                });
  }
}

// Where the engage button sits: a dark ring for the lamp's bezel to rest in.
void DrawButtonSeat(Canvas& canvas)
{
  // Only a dark disc is drawn here; the lamp drawn by DrawLamp is not part of the background.
  const float cx = kButtonCentreX * S, cy = kButtonCentreY * S, radius = 14.2f * S;
  canvas.Fill(cx - radius - 2, cy - radius - 2, cx + radius + 2, cy + radius + 2,
              [&](float px, float py, Rgba& c)
              {
                c = ScaleDark();
                return Coverage(CircleDistance(px, py, cx, cy, radius));
              });
}

// One knob frame centred at (cx, cy): shadow, knurled skirt, cap and pointer at the angle.
void DrawKnob(Canvas& canvas, float cx, float cy, float radius, float pointerDegrees)
{
  // The box reaches 25% beyond the skirt, so the shadow, which fades out at 1.12 radius, is not
  // clipped.
  const float box = radius * 1.25f;
  // Soft shadow, lit from above.
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                // The shadow's centre sits 6% of the radius lower than the knob's.
                const float d = std::hypot(px - cx, py - cy - radius * 0.06f);
                c = Hex(0x000000, 0.55f);
                // The shadow is full up to 0.92 radius and gone by 1.12; the skirt drawn next
                // covers its inside.
                return 1.0f - SmoothStep(radius * 0.92f, radius * 1.12f, d);
              });
  // Skirt with knurling that turns with the knob.
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                const float dx = px - cx, dy = py - cy, r = std::hypot(dx, dy);
                const float t = Clamp01(dy / radius * 0.5f + 0.5f);
                Rgba colour = Mix(Hex(0x4b4d52), Hex(0x141518), t);
                // A factor of 40 puts 40 ridges in a turn. Measuring the angle from pointerDegrees
                // makes the knurling turn with the pointer from frame to frame.
                const float ridge =
                    std::cos(40.0f * (AngleOf(dx, dy) - pointerDegrees) * kPi / 180.0f);
                colour =
                    Brighten(colour, 0.045f * ridge * SmoothStep(0.84f * radius, 0.9f * radius, r));
                // A thin light rim at the top edge.
                const float rim = Clamp01(1.0f - (radius - r) / 2.5f) * Clamp01(-dy / radius);
                colour = Brighten(colour, 0.10f * rim);
                c = colour;
                return Coverage(r - radius);
              });
  // The groove between skirt and cap.
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                c = Hex(0x0c0c0e, 0.85f);
                // This is a stroke of half-width 1.2 device pixels on the circle at 0.80 radius;
                // that width does not scale with the knob.
                return Coverage(std::fabs(std::hypot(px - cx, py - cy) - radius * 0.80f) - 1.2f);
              });
  // The cap: machined rings and a soft highlight at the upper left.
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                const float dx = px - cx, dy = py - cy, r = std::hypot(dx, dy);
                const float t = Clamp01(dy / radius * 0.6f + 0.5f);
                Rgba colour = Mix(Hex(0x3d3f44), Hex(0x1f2024), t);
                // A faint sine of r gives the concentric machining rings.
                colour = Brighten(colour, 0.006f * std::sin(r * 1.3f));
                const float hx = dx + 0.30f * radius, hy = dy + 0.34f * radius;
                // A Gaussian highlight is centred 0.30 radius to the left of the cap's centre and
                // 0.34 radius above it.
                colour = Brighten(
                    colour, 0.07f * std::exp(-(hx * hx + hy * hy) / (0.09f * radius * radius)));
                c = colour;
                return Coverage(r - radius * 0.78f);
              });
  // The pointer.
  float ux = 0, uy = 0;
  Direction(pointerDegrees, ux, uy);
  // The pointer runs from 24% to 72% of the radius, and with its half-width stays within the cap's
  // edge at 78%.
  const float ax = cx + ux * radius * 0.24f, ay = cy + uy * radius * 0.24f;
  const float bx = cx + ux * radius * 0.72f, by = cy + uy * radius * 0.72f;
  const float halfWidth = radius * 0.055f;
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                c = Hex(0xf1ede3);
                return Coverage(SegmentDistance(px, py, ax, ay, bx, by) - halfWidth);
              });
}

TextStyle MakerStyle()
{
  return Logical(11.5f, 1.4f);
}

void DrawLamp(Canvas& canvas, float cx, float cy, bool lit)
{
  // These sizes are device pixels and are not scaled by S, unlike the panel's layout.
  const float bezel = 26.0f, lamp = 20.0f, box = 29.0f;
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                c = Hex(0x000000, 0.5f);
                // The shadow is full up to 24 pixels from a point one pixel below the centre and
                // fades out by 27.
                return 1.0f - SmoothStep(24.0f, 27.0f, std::hypot(px - cx, py - cy - 1.0f));
              });
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                const float t = Clamp01((py - cy) / bezel * 0.5f + 0.5f);
                c = Mix(Hex(0x74777d), Hex(0x1d1e21), t);
                return Coverage(CircleDistance(px, py, cx, cy, bezel));
              });
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                c = Hex(0x0b0b0c);
                // A dark disc 1.5 pixels larger than the lamp leaves a dark ring between bezel and
                // lamp.
                return Coverage(CircleDistance(px, py, cx, cy, lamp + 1.5f));
              });
  canvas.Fill(cx - box, cy - box, cx + box, cy + box,
              [&](float px, float py, Rgba& c)
              {
                const float r = std::hypot(px - cx, py - cy);
                const float t = Clamp01(r / lamp);
                // Lit, the lamp is near-white and darkens towards its rim with t squared; unlit,
                // it is a grey gradient.
                if (lit)
                  c = Mix(Hex(0xffffff), Hex(0xd9dadc), t * t);
                else
                  c = Mix(Hex(0x3c3e42), Hex(0x1c1d20), t);
                // A small reflection at the upper left.
                const float hx = px - cx + lamp * 0.35f, hy = py - cy + lamp * 0.4f;
                // The reflection is added only when the lamp is unlit, because the lit factor is
                // 0.
                c = Brighten(c, (lit ? 0.0f : 0.12f) *
                                    std::exp(-(hx * hx + hy * hy) / (0.06f * lamp * lamp)));
                return Coverage(r - lamp);
              });
}

} // namespace

Rgba PanelInk()
{
  return Hex(0xe9e5da);
}
Rgba SwitchRed()
{
  return Hex(0xe3322b);
}

Canvas DrawPanel()
{
  // The panel is the full background size in device pixels.
  Canvas panel(kBackgroundWidth, kBackgroundHeight);
  const float width = kBackgroundWidth, height = kBackgroundHeight;
  const float bevel = 2.0f * S;
  panel.Fill(0, 0, width, height,
             [&](float px, float py, Rgba& c)
             {
               // The integer row keys the per-row noise, so each row gets its own streaks.
               // Dividing px by 29 and by 7 stretches the noise along x into long and short
               // streaks.
               const int x = static_cast<int>(px), y = static_cast<int>(py);
               // Brushed metal: long horizontal streaks per row, fine grain, light falling from the
               // top.
               float shade = 0.016f * ValueNoise1D(px / 29.0f, y, 11u) +
                             0.009f * ValueNoise1D(px / 7.0f, y, 23u) +
                             0.006f * HashNoise(0, y, 37u) + 0.004f * HashNoise(x, y, 41u);
               // The light falls off from +0.022 at the top to −0.020 at the bottom.
               shade += 0.022f - 0.042f * (py / height);
               // Bevelled edge: light on the top and left, dark on the bottom and right.
               const float fromLeft = px, fromTop = py, fromRight = width - px,
                           fromBottom = height - py;
               const float nearest =
                   std::fmin(std::fmin(fromLeft, fromTop), std::fmin(fromRight, fromBottom));
               // Within the bevel, the right and bottom edges darken and the top and left lighten.
               // At a corner where two distances tie, the dark side wins if right or bottom is
               // among them.
               if (nearest < bevel)
                 shade += (fromRight == nearest || fromBottom == nearest) ? -0.07f : 0.06f;
               c = Brighten(PanelBase(), shade);
               // Full coverage leaves every panel pixel opaque.
               return 1.0f;
             });
  return panel;
}

void DrawMakerName(Canvas& panel, const TextRenderer& text, const Rgba& colour)
{
  const TextStyle style = MakerStyle();
  // Adding half the cap height centres the lettering vertically on the switch's centre.
  DrawLabel(panel, text, "KELVANCE", style, kSwitchCentreX * S,
            kSwitchCentreY * S + text.CapHeight(style) * 0.5f, Align::kCentre, colour);
}

Canvas DrawBackground(const Canvas& panel, const TextRenderer& text)
{
  // bg is a copy, so the panel passed in is left unchanged.
  Canvas bg = panel;
  DrawMakerName(bg, text, PanelInk());

  // The product's name at the top right, on the maker's baseline.
  const TextStyle title = Logical(17.0f, 1.6f);
  const TextStyle maker = MakerStyle();
  const float titleRight = 186.0f * S;
  // The title is right-aligned at 186 logical pixels. Its baseline uses the maker style's cap
  // height, so both names share a baseline.
  DrawLabel(bg, text, "VUNO", title, titleRight, kSwitchCentreY * S + text.CapHeight(maker) * 0.5f,
            Align::kRight, PanelInk());
  const float titleLeft = titleRight - text.Measure("VUNO", title);
  const float makerRight = kSwitchCentreX * S + text.Measure("KELVANCE", maker) * 0.5f;
  // The screw's x is midway between the end of the maker's name and the start of the title,
  // divided by S because DrawScrew scales by S itself.
  const float screwX = (makerRight + titleLeft) * 0.5f / S;

  DrawRule(bg, kHeaderRuleY, 10.0f, 184.0f);
  DrawRule(bg, kFooterRuleY, 10.0f, 184.0f);
  DrawScrew(bg, screwX, kSwitchCentreY, 28.0f);
  DrawScrew(bg, screwX, kBottomScrewY, -17.0f);

  // Each knob's name is drawn first and then its scale.
  DrawKnobName(bg, text, "ATTACK", kAttackCentreY, kSmallScale);
  DrawScale(bg, text, kAttackCentreY, kSmallScale);
  DrawKnobName(bg, text, "SUSTAIN", kSustainCentreY, kSmallScale);
  DrawScale(bg, text, kSustainCentreY, kSmallScale);
  DrawKnobName(bg, text, "OUTPUT", kOutputCentreY, kBigScale);
  DrawScale(bg, text, kOutputCentreY, kBigScale);

  DrawButtonSeat(bg);
  DrawLabel(bg, text, "I/O", Logical(7.5f, 0.8f), kButtonCentreX * S, 457.0f * S, Align::kCentre,
            PanelInk());
  DrawLabel(bg, text, "TRANSIENT SHAPER", Logical(6.5f, 0.7f), 10.0f * S, kCaptionBaseline * S,
            Align::kLeft, PanelInk());
  return bg;
}

Canvas DrawKnobStrip(int frameSize, float bodyRadius)
{
  // The frames are stacked vertically, one square per frame.
  Canvas strip(frameSize, frameSize * kKnobFrames);
  const float centre = frameSize * 0.5f;
  for (int frame = 1; frame <= kKnobFrames; ++frame)
    DrawKnob(strip, centre, centre + static_cast<float>((frame - 1) * frameSize), bodyRadius,
             (frame - 31) * 5.0f);
  return strip;
}

Canvas DrawButtonStrip()
{
  Canvas strip(kButtonFrame, kButtonFrame * 2);
  const float centre = kButtonFrame * 0.5f;
  // The top frame shows the unlit lamp and the second frame the lit one.
  DrawLamp(strip, centre, centre, false);
  DrawLamp(strip, centre, centre + kButtonFrame, true);
  return strip;
}

} // namespace vuno::artwork
