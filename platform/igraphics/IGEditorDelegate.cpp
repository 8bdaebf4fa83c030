#include "IGEditorDelegate.h"

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
  delete mGraphics;
  mGraphics = nullptr;
}

IGraphics* IGEditorDelegate::BuildEditorGraphics()
{
  if (!mGraphics && mGraphicsFactory) mGraphics = mGraphicsFactory();
  return mGraphics;
}

void IGEditorDelegate::RunEditorLayout()
{
  if (mGraphics && mLayoutHandler) mLayoutHandler(mGraphics);
}

void* IGEditorDelegate::OpenEditorWindow(void* parent)
{
  BuildEditorGraphics();
  RunEditorLayout();
  return nullptr;
}

void IGEditorDelegate::CloseEditorWindow()
{
  if (!mGraphics) return;
  mKeptWidth = mGraphics->Width();
  mKeptHeight = mGraphics->Height();
  mKeptScale = mGraphics->GetDrawScale();
  delete mGraphics;
  mGraphics = nullptr;
}

void IGEditorDelegate::ResizeEditorGraphics(int width, int height, float scale,
                                            bool resizePlatformWindow)
{
}

} // namespace igraphics
} // namespace iplug
