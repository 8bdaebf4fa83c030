// The editor's graphics object: logical size, draw scale, screen scale, and the controls.
#pragma once

namespace iplug
{
namespace igraphics
{

class IGEditorDelegate;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  int Width() const { return mSurfaceWidth; }   // logical (unscaled) pixels
  int Height() const { return mSurfaceHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  int FPS() const { return mFPS; }
  IGEditorDelegate* GetDelegate() const { return mDelegate; }

protected:
  IGEditorDelegate* mDelegate;
  int mSurfaceWidth;
  int mSurfaceHeight;
  int mFPS;
  float mDrawScale;
  float mScreenScale = 1.0f;
};

} // namespace igraphics
} // namespace iplug
