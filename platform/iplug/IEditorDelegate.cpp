/*
 * Owns the plug-in's parameters as raw pointers created and deleted here, and routes editor
 * changes into the plug-in's change hook.
 */
#include "IEditorDelegate.h"

#include <algorithm>

namespace iplug
{

IEditorDelegate::IEditorDelegate(int nParams)
{
  // A negative count is treated as 0, which leaves the list empty.
  mParams.reserve(static_cast<size_t>(std::max(nParams, 0)));
  // The destructor does not run for a constructor that throws: give back what was made.
  try
  {
    for (int i = 0; i < nParams; ++i)
      mParams.push_back(new IParam());
  }
  catch (...)
  {
    for (IParam* param : mParams)
      delete param;
    throw;
  }
}

IEditorDelegate::~IEditorDelegate()
{
  for (IParam* param : mParams)
    delete param;
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset)
{
  OnParamValueChanged(paramIdx);
}

void IEditorDelegate::SetParamValueFromEditor(int paramIdx, double normalizedValue)
{
  // The value is stored before the hook runs, so OnParamValueChanged already reads the new value;
  // -1 marks no sample offset.
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  OnParamChange(paramIdx, kParamSourceUI, -1);
}

void IEditorDelegate::SetSizeConstraints(int widthA, int widthB, int heightA, int heightB)
{
  // The argument order does not matter: (800, 400) gives a minimum of 400 and a maximum of 800.
  mMinWidth = std::min(widthA, widthB);
  mMaxWidth = std::max(widthA, widthB);
  mMinHeight = std::min(heightA, heightB);
  mMaxHeight = std::max(heightA, heightB);
}

} // namespace iplug
