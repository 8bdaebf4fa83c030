// The API-independent plug-in base: configuration taken from the record, the idle timer, and
// the operations through which the framework tells the host about parameter changes.
#pragma once

#include <memory>

#include "IPlugTimer.h"
#include "IPluginBase.h"

namespace iplug
{

class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const PluginConfig& config);
  // Stops and deletes the idle timer before the rest of the plug-in goes.
  ~IPlugAPIBase() override;

  // True when every stored float64 value (read byte-wise from stored + 8 * (startIdx + i))
  // matches its live parameter within 1e-5 in single precision. Host thread.
  virtual bool CompareStoredParams(const void* storedValues, int startIdx) const;

  // Tell the host that a parameter is touched, set to a normalised value, released.
  // Implemented per plug-in API; the defaults do nothing.
  virtual void BeginInformHostOfParamChange(int paramIdx) {}
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {}
  virtual void EndInformHostOfParamChange(int paramIdx) {}

  // Editor gestures: touch, set and release reach the host as well as the plug-in.
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SetParamValueFromEditor(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // Every 20 ms on the constructing thread. Default: nothing.
  virtual void OnIdleTimer() {}

  bool HasEditor() const { return mHasEditor; }
  bool StateAsChunk() const { return mStateAsChunk; }

protected:
  bool mHasEditor = false;
  bool mStateAsChunk = false;
  bool mHostCanResize = false;
  std::unique_ptr<Timer> mIdleTimer;
};

} // namespace iplug
