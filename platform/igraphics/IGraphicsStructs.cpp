/*
 * Builds text styles and picture records whose logical size is the stored size divided by the
 * variant's scale.
 */
#include "IGraphicsStructs.h"

#include <cstring>

namespace iplug
{
namespace igraphics
{

IText::IText(float size, const IColor& color, const char* font, EAlign align, EVAlign valign)
    : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign)
{
  if (font)
  {
    std::strncpy(mFont, font, kMaxFontIDLength - 1);
    // strncpy leaves a 63-character font name unterminated, hence this byte; a null font keeps the
    // default.
    mFont[kMaxFontIDLength - 1] = '\0';
  }
}

const IText DEFAULT_TEXT{14.0f, COLOR_BLACK, "Roboto-Regular"};

IBitmap::IBitmap(APIBitmap* bitmap, int nFrames, bool framesAreHorizontal, const char* name)
    : mAPIBitmap(bitmap), mFramesAreHorizontal(framesAreHorizontal), mResourceName(name ? name : "")
{
  if (bitmap && bitmap->mScale > 0 && nFrames > 0)
  {
    // A 200x100 strip from a @2x variant gives 100x50.
    mW = bitmap->mWidth / bitmap->mScale;
    mH = bitmap->mHeight / bitmap->mScale;
    mN = nFrames;
  }
}

} // namespace igraphics
} // namespace iplug
