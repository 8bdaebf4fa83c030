// VUNO, the transient shaper: the plug-in class. It owns the engine (engine/) and gives it the
// framework's parameter changes, sample rate and audio blocks; the shell's other duties (the
// configuration, the parameters, the stored state, the editor) are in plugin/.
#pragma once

#include <atomic>
#include <cstdint>

#include "IPlugAAX.h"
#include "VUNOEngine.h"
#include "VUNOParameters.h"
#include "Win32.h"

class VUNO final : public iplug::IPlugAAX
{
public:
  // Host thread, inside the instance factory's lock; allocates (framework part).
  explicit VUNO(const iplug::HostInstanceInfo& info);
  ~VUNO() override;

  // Any parameter thread: turns parameter paramIdx's current value into engine settings.
  void OnParamValueChanged(int paramIdx) override;

  // Audio thread: shapes one block. inputs/outputs: two channel pointers each, nFrames long.
  void ProcessAudioBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  // Clears the oversampled stage's filters. Audio thread (block growth) or host thread (init).
  void ResetProcessing() override;

  // The stored state: editor geometry, then the parameter values. Host thread.
  bool SerializePluginState(iplug::StateBuffer& chunk) const override;
  int UnserializePluginState(const iplug::StateBuffer& chunk, int startPos) override;

  // The transient-shaping engine: the parameter hook hands it the settings, the block
  // processing runs it.
  VUNOEngine mEngine;
};

// The instance factory: constructs one VUNO under the process-wide factory lock. Host thread.
VUNO* CreatePluginInstance(const iplug::HostInstanceInfo& info);

// The module's own handle, recorded by DllMain; the editor loads its resources through it.
extern HINSTANCE gModuleHandle;
