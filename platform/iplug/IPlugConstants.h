// Framework-wide constants and small shared types.
#pragma once

namespace iplug
{

// Where a parameter change comes from; passed with every change.
enum EParamSource
{
  kParamSourceReset = 0,
  kParamSourceHost = 1,
  kParamSourcePreset = 2,
  kParamSourceUI = 3,
  kParamSourceEditorDelegate = 4,
  kParamSourceRecompile = 5,
  kParamSourceUnknown = 6,
  kNumParamSources
};

// "Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown".
const char* ParamSourceName(EParamSource source);

constexpr int kMaxParamNameLength = 32; // name, label and group fields, terminator included
constexpr int kMaxValueTextLength = 32; // display texts: at most 31 characters
constexpr int kDefaultBlockSize = 512;  // processor block size until a longer block arrives
constexpr double kDefaultSampleRate = 48000.0;
constexpr int kIdleTimerIntervalMs = 20;
constexpr int kSynchronizedParameterQueueSize = 512; // host values waiting for the editor

} // namespace iplug
