// The part of a plug-in that an editor talks to: the parameter list, the parameter-change
// hooks, and the editor's size and geometry. Base of the graphics editor delegate.
#pragma once

#include <vector>

#include "IParam.h"
#include "IPlugConstants.h"
#include "IPlugStructs.h"

namespace iplug
{

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate(); // deletes the parameters

  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  IParam* GetParam(int paramIdx) const { return mParams[paramIdx]; }
  int NParams() const { return static_cast<int>(mParams.size()); }

  // The plug-in's hook for a changed parameter; the thread that made the change. Default: nothing.
  virtual void OnParamValueChanged(int paramIdx) {}
  // The editor-side hook for a changed parameter. Default: nothing.
  virtual void OnEditorParamChange(int paramIdx, EParamSource source) {}
  // Every parameter change, whatever its source, arrives here and goes on to
  // OnParamValueChanged with the index. The thread that made the change.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);

  // Editor gestures on a parameter (GUI thread): touch, set from the editor, release.
  // The API layer tells the host; the defaults only set the parameter.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) {}
  virtual void SetParamValueFromEditor(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) {}

  // A value for the editor's controls bound to a parameter. Default: nothing (no editor).
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {}

  // Editor geometry in the stored state: width, height, scale. Defaults write and read nothing.
  virtual bool SerializeEditorGeometry(StateBuffer& data) const { return true; }
  virtual int UnserializeEditorGeometry(const StateBuffer& data, int startPos) { return startPos; }

  // Editor size at scale 1.0 and its limits, from the configuration record.
  void SetEditorSize(int width, int height)
  {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  void SetSizeConstraints(int widthA, int widthB, int heightA, int heightB);
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }

  std::vector<IParam*> mParams; // one per parameter index, created by the constructor

protected:
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 0;
  int mMaxWidth = 0;
  int mMinHeight = 0;
  int mMaxHeight = 0;
};

} // namespace iplug
