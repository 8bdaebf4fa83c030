// The stand-in's WM_PRINT: how a host gets an editor window's pixels on X, where the parts of
// a window beyond the screen hold none. Names only: a host includes this and links nothing of
// the toolkit.
//
// The host sends the editor's window a ClientMessage of type kPrintRequestAtom (format 32,
// data.l[0]: the window to answer). At its next display tick, once the window scale is read
// again, the window draws a whole frame at its current size, reads it back from its back
// buffer (which holds all of the window, whatever part of it the screen shows), puts it into a
// pixmap of its own (of the window's depth, pixels 0xRRGGBB) and sends the answering window a
// ClientMessage of type kPrintReplyAtom: data.l[0] the pixmap (0 when no frame could be drawn),
// l[1] its width, l[2] its height. The pixmap stays the window's until its next print or until
// it closes.
#pragma once

namespace iplug
{
namespace igraphics
{

constexpr const char* kPrintRequestAtom = "_IGRAPHICS_STANDIN_PRINT";
constexpr const char* kPrintReplyAtom = "_IGRAPHICS_STANDIN_PRINTED";

} // namespace igraphics
} // namespace iplug
