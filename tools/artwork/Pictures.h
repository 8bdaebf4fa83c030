// The editor's five pictures, drawn at the stored double resolution. Positions are given in
// the editor's logical pixels (194 x 527) and scaled by kPixelScale.
#pragma once

#include "Canvas.h"
#include "TextRenderer.h"

namespace vuno::artwork
{

constexpr float kPixelScale = 2.0f; // stored pixels per logical pixel

// Stored sizes of the pictures and of one frame of each strip.
constexpr int kBackgroundWidth = 388;
constexpr int kBackgroundHeight = 1055;
constexpr int kKnobFrames = 61;
constexpr int kSmallKnobFrame = 172;
constexpr int kBigKnobFrame = 208;
constexpr int kButtonFrame = 60;
constexpr int kSwitchFrameWidth = 148;
constexpr int kSwitchFrameHeight = 50;

// Where the oversampling switch lies on the background, in stored pixels.
constexpr int kSwitchLeft = 10;
constexpr int kSwitchTop = 26;

// The bare panel: brushed dark metal with bevelled edges, background-sized.
Canvas DrawPanel();

// The maker's lettering at its place on the panel (over the oversampling switch).
void DrawMakerName(Canvas& panel, const TextRenderer& text, const Rgba& colour);

// The finished background: the panel with scales, labels, names, screws and the maker's
// lettering in the panel's off-white.
Canvas DrawBackground(const Canvas& panel, const TextRenderer& text);

// A knob strip: kKnobFrames square frames of frameSize stored pixels, top to bottom; frame k
// (1-based) points (k - 31) x 5 degrees clockwise from straight up.
Canvas DrawKnobStrip(int frameSize, float bodyRadius);

// The lamp strip: frame 1 dark, frame 2 lit white.
Canvas DrawButtonStrip();

// The panel's off-white ink and the oversampling switch's red.
Rgba PanelInk();
Rgba SwitchRed();

} // namespace vuno::artwork
