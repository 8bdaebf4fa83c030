// The drawing layer of the graphics object: NanoVG on the window's OpenGL 2 context, with
// the pictures and fonts of the module's resources.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include <stb_image.h>

#include "IGraphics.h"
#include "IGraphicsResources.h"
#include "nanovg.h"
// nanovg_gl.h compiles the backend chosen by this macro, here the OpenGL 2 one that nvgCreateGL2
// and nvgDeleteGL2 belong to, so the macro must come before the include.
#define NANOVG_GL2 1
#include "nanovg_gl.h"

namespace iplug
{
namespace igraphics
{

namespace
{
NVGcolor ToNVG(const IColor& color)
{
  // IColor channels are ints; each is clamped to the byte range, e.g. 300 gives 255 and -5 gives
  // 0.
  auto channel = [](int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); };
  return nvgRGBA(channel(color.R), channel(color.G), channel(color.B), channel(color.A));
}
} // namespace

// ---- Pictures ---------------------------------------------------------------------------

IBitmap IGraphics::LoadBitmapResource(const char* name, int nStates, bool framesAreHorizontal,
                                      int targetScale)
{
  // A null name gives the empty record, just as a missing picture does.
  if (!name) return IBitmap();
  // E.g. a screen scale of 1.25 targets the 2x variant; an explicit targetScale skips this choice.
  const int target = targetScale > 0 ? targetScale : TargetScaleForScreenScale(mScreenScale);
  APIBitmap* bitmap = FindOrLoadBitmap(name, target);
  if (!bitmap) return IBitmap(); // missing: no picture, no frames
  return IBitmap(bitmap, nStates, framesAreHorizontal, name);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& bitmap)
{
  // A record with no resource name, such as the empty one from a failed load, has nothing to look
  // up and comes back unchanged.
  if (bitmap.GetResourceName().empty()) return bitmap;
  // The frame count and direction are carried over, with target 0 so that the current screen scale
  // chooses the variant.
  return LoadBitmapResource(bitmap.GetResourceName().c_str(), bitmap.N(),
                            bitmap.GetFramesAreHorizontal(), 0);
}

APIBitmap* IGraphics::FindOrLoadBitmap(const char* name, int targetScale)
{
  const std::string type = ResourceTypeOf(name);
  int order[4];
  // E.g. target 2 searches 2, 3 and then 1; count is the number of entries filled, at most four.
  const int count = BitmapScaleSearchOrder(targetScale, order);
  for (int i = 0; i < count; ++i)
  {
    const std::string resourceName = ResourceNameForScale(name, order[i]);
    const void* data = nullptr;
    int size = 0;
    // A variant that is absent from the module is skipped in favour of the next scale.
    if (!FindModuleResource(GetResourceModule(), resourceName.c_str(), type.c_str(), data, size))
      continue;

    // Keyed in capitals, so names that differ only in case share one stored picture.
    const std::string key = ToCapitals(resourceName);
    auto found = mBitmapStore.find(key);
    // An already stored picture is returned without reading its header again.
    if (found != mBitmapStore.end()) return found->second.mBitmap.get();

    // The size comes from the PNG header alone; the pixels are decoded only for upload.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), size, &width, &height, &channels))
      continue; // not a picture stb_image can read: as if it were not there
    StoredBitmap stored;
    stored.mBitmap = std::make_unique<APIBitmap>();
    stored.mBitmap->mWidth = width;
    stored.mBitmap->mHeight = height;
    // The scale of the variant actually found, which may differ from the target: with target 2 and
    // only a 3x resource present, this is 3.
    stored.mBitmap->mScale = order[i];
    stored.mBitmap->mResourceName = resourceName;
    // The resource bytes are not copied; the pointer is kept so the pixels can be decoded at
    // upload.
    stored.mData = data;
    stored.mSize = size;
    // Without a drawing context the upload waits for CreateDrawContext.
    if (mVG) UploadBitmap(stored);
    APIBitmap* bitmap = stored.mBitmap.get();
    mBitmapStore.emplace(key, std::move(stored));
    return bitmap;
  }
  return nullptr;
}

void IGraphics::UploadBitmap(StoredBitmap& stored)
{
  APIBitmap& bitmap = *stored.mBitmap;
  // A picture already uploaded, or no context yet, means nothing to do, which lets
  // CreateDrawContext run this over the whole store.
  if (bitmap.mImage != 0 || !mVG) return;
  GLint maxTextureSize = 0;
  // Queried from the current GL context, e.g. a 64 by 6400 strip against a limit of 4096 stays
  // with mImage 0, which DrawBitmapFrame skips.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  // A strip beyond the context's texture size cannot be uploaded; it is then not drawn.
  if (bitmap.mWidth > maxTextureSize || bitmap.mHeight > maxTextureSize) return;
  int width = 0, height = 0, channels = 0;
  // Decoded to four channels whatever the PNG holds, the RGBA layout that nvgCreateImageRGBA
  // takes.
  stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(stored.mData), stored.mSize,
                                          &width, &height, &channels, 4);
  // A decode failure leaves mImage at 0, so the picture is simply not drawn.
  if (!pixels) return;
  // Nearest sampling: a frame's edge never picks up its neighbour in the strip.
  bitmap.mImage = nvgCreateImageRGBA(mVG, width, height, NVG_IMAGE_NEAREST, pixels);
  stbi_image_free(pixels);
}

// ---- Fonts ------------------------------------------------------------------------------

bool IGraphics::LoadFontResource(const char* fontID, const char* fileName)
{
  if (!fontID || !fileName) return false;
  const void* data = nullptr;
  int size = 0;
  if (!FindModuleResource(GetResourceModule(), fileName, ResourceTypeOf(fileName).c_str(), data,
                          size))
    return false;
  // Loading the same ID again replaces its entry and resets its handle to -1 until it is
  // registered.
  FontResource& font = mFonts[fontID];
  font = FontResource{data, size, -1};
  if (mVG)
    font.mHandle = nvgCreateFontMem(mVG, fontID,
                                    static_cast<unsigned char*>(const_cast<void*>(data)), size, 0);
  return true;
}

bool IGraphics::HasFont(const char* fontID) const
{
  return fontID && mFonts.find(fontID) != mFonts.end();
}

// ---- Drawing context --------------------------------------------------------------------

bool IGraphics::CreateDrawContext()
{
  // Calling this again while a context exists keeps the existing textures and fonts.
  if (mVG) return true;
  // Stencil strokes rely on the stencil buffer that DrawFrame clears each frame.
  mVG = nvgCreateGL2(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
  if (!mVG) return false;
  // Fonts and pictures loaded before the context existed are registered and uploaded here.
  for (auto& [id, font] : mFonts)
    font.mHandle = nvgCreateFontMem(
        mVG, id.c_str(), static_cast<unsigned char*>(const_cast<void*>(font.mData)), font.mSize, 0);
  for (auto& entry : mBitmapStore)
    UploadBitmap(entry.second);
  return true;
}

void IGraphics::DestroyDrawContext()
{
  if (!mVG) return;
  for (auto& entry : mBitmapStore)
  {
    // Textures are deleted while their context still exists; mImage goes back to 0 so the next
    // CreateDrawContext uploads again.
    if (entry.second.mBitmap->mImage) nvgDeleteImage(mVG, entry.second.mBitmap->mImage);
    entry.second.mBitmap->mImage = 0;
  }
  for (auto& entry : mFonts)
    entry.second.mHandle = -1;
  nvgDeleteGL2(mVG);
  mVG = nullptr;
}

// ---- Frames -----------------------------------------------------------------------------

bool IGraphics::DrawFrame(bool force)
{
  if (!mVG) return false;
  // Frames with no change are skipped unless forced.
  if (!force && !IsDirty()) return false;

  const int windowWidth = WindowWidth();
  const int windowHeight = WindowHeight();
  // E.g. a 900 by 600 window at total scale 3 begins a 300 by 200 logical frame.
  const float scale = GetTotalScale();
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // The whole frame is cleared and redrawn, including the stencil used by stencil strokes.
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Logical coordinates throughout: NanoVG maps them to window pixels by the total scale.
  nvgBeginFrame(mVG, windowWidth / scale, windowHeight / scale, scale);
  ForAllControls(
      [this](IControl& control)
      {
        if (!control.IsHidden())
        {
          // Each control's NanoVG state is saved and restored, so a transform, colour or clip it
          // sets does not reach the next control.
          nvgSave(mVG);
          control.Draw(*this);
          nvgRestore(mVG);
        }
        // Hidden controls are cleared too, so a dirty hidden control does not force a frame on
        // every pump.
        control.ClearDirty();
      });
  nvgEndFrame(mVG);
  ++mFramesDrawn;
  return true;
}

void IGraphics::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& dest, int frame)
{
  APIBitmap* api = bitmap.GetAPIBitmap();
  // IsValid is checked before api is used; a picture that was never uploaded has no image and is
  // skipped.
  if (!mVG || !bitmap.IsValid() || !api->mImage || dest.Empty()) return;
  const int frames = bitmap.N();
  // E.g. frame 0 draws frame 1, and frame 70 of 60 draws frame 60.
  frame = std::clamp(frame, 1, frames);
  const bool horizontal = bitmap.GetFramesAreHorizontal();
  // One frame of the stored strip, in stored pixels.
  const float frameWidth = horizontal ? static_cast<float>(api->mWidth / frames) : api->mWidth;
  const float frameHeight = horizontal ? static_cast<float>(api->mHeight) : api->mHeight / frames;
  // A strip with more frames than pixels along it gives a frame size of 0 through integer division
  // and is not drawn.
  if (frameWidth <= 0.0f || frameHeight <= 0.0f) return;
  // E.g. a vertical strip 48 wide and 4800 high with 100 frames has 48 by 48 frames. Into a 96 by
  // 96 dest, sx and sy are 2, and frame 3 puts the pattern's origin at dest.T - 192, so stored
  // rows 96 to 143 fill dest.
  const float sx = dest.W() / frameWidth;
  const float sy = dest.H() / frameHeight;
  const float originX = dest.L - (horizontal ? (frame - 1) * frameWidth * sx : 0.0f);
  const float originY = dest.T - (horizontal ? 0.0f : (frame - 1) * frameHeight * sy);
  // The pattern spans the whole scaled strip; only the dest rectangle is filled, which cuts it
  // down to one frame.
  NVGpaint paint = nvgImagePattern(mVG, originX, originY, api->mWidth * sx, api->mHeight * sy, 0.0f,
                                   api->mImage, 1.0f);
  // No edge antialiasing: its fringe would sample beyond the frame.
  nvgShapeAntiAlias(mVG, 0);
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.W(), dest.H());
  nvgFillPaint(mVG, paint);
  nvgFill(mVG);
  // Antialiasing is switched back on for the shapes drawn after this one.
  nvgShapeAntiAlias(mVG, 1);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds)
{
  if (!mVG) return;
  nvgBeginPath(mVG);
  nvgRect(mVG, bounds.L, bounds.T, bounds.W(), bounds.H());
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius)
{
  if (!mVG) return;
  nvgBeginPath(mVG);
  nvgRoundedRect(mVG, bounds.L, bounds.T, bounds.W(), bounds.H(), cornerRadius);
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                              float thickness)
{
  if (!mVG) return;
  nvgBeginPath(mVG);
  nvgRoundedRect(mVG, bounds.L, bounds.T, bounds.W(), bounds.H(), cornerRadius);
  nvgStrokeColor(mVG, ToNVG(color));
  // NanoVG centres a stroke on its path, so half the thickness lies outside bounds.
  nvgStrokeWidth(mVG, thickness);
  nvgStroke(mVG);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                             float y3)
{
  if (!mVG) return;
  nvgBeginPath(mVG);
  nvgMoveTo(mVG, x1, y1);
  nvgLineTo(mVG, x2, y2);
  nvgLineTo(mVG, x3, y3);
  nvgClosePath(mVG);
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

namespace
{
// The anchor point and NanoVG alignment of a text style inside bounds.
int TextAlignment(const IText& text, const IRECT& bounds, float& x, float& y)
{
  // Each alignment adds one NanoVG flag and sets one anchor coordinate.
  int align = 0;
  switch (text.mAlign)
  {
  case EAlign::Near:
    align |= NVG_ALIGN_LEFT;
    x = bounds.L;
    break;
  case EAlign::Center:
    align |= NVG_ALIGN_CENTER;
    x = bounds.MW();
    break;
  case EAlign::Far:
    align |= NVG_ALIGN_RIGHT;
    x = bounds.R;
    break;
  }
  switch (text.mVAlign)
  {
  case EVAlign::Top:
    align |= NVG_ALIGN_TOP;
    y = bounds.T;
    break;
  case EVAlign::Middle:
    align |= NVG_ALIGN_MIDDLE;
    y = bounds.MH();
    break;
  case EVAlign::Bottom:
    align |= NVG_ALIGN_BOTTOM;
    y = bounds.B;
    break;
  }
  return align;
}
} // namespace

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds)
{
  if (!mVG || !str) return;
  auto font = mFonts.find(text.mFont);
  // An unknown font, or one not yet registered with the context, draws nothing.
  if (font == mFonts.end() || font->second.mHandle < 0) return;
  float x = 0.0f, y = 0.0f;
  const int align = TextAlignment(text, bounds, x, y);
  nvgFontFaceId(mVG, font->second.mHandle);
  nvgFontSize(mVG, text.mSize);
  nvgTextAlign(mVG, align);
  nvgFillColor(mVG, ToNVG(text.mFGColor));
  // A null end pointer makes NanoVG draw up to the terminating NUL.
  nvgText(mVG, x, y, str, nullptr);
}

void IGraphics::MeasureText(const IText& text, const char* str, float& width, float& height) const
{
  width = 0.0f;
  height = 0.0f;
  if (!str) return;
  auto font = mFonts.find(text.mFont);
  if (mVG && font != mFonts.end() && font->second.mHandle >= 0)
  {
    // Saved and restored so that measuring leaves the font, size and alignment of a control's
    // drawing untouched.
    nvgSave(mVG);
    nvgFontFaceId(mVG, font->second.mHandle);
    nvgFontSize(mVG, text.mSize);
    nvgTextAlign(mVG, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    float bounds[4] = {};
    // The width is the advance that nvgTextBounds returns; the height is the font's line height,
    // not the ink bounds.
    width = nvgTextBounds(mVG, 0.0f, 0.0f, str, nullptr, bounds);
    float lineHeight = 0.0f;
    nvgTextMetrics(mVG, nullptr, nullptr, &lineHeight);
    height = lineHeight;
    nvgRestore(mVG);
    return;
  }
  // Without a context or a registered font the size is estimated, e.g. size 14 and "Gain" give
  // 30.8 by 16.8.
  width = 0.55f * text.mSize * static_cast<float>(std::strlen(str));
  height = 1.2f * text.mSize;
}

} // namespace igraphics
} // namespace iplug
