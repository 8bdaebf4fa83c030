// VUNO's parameters: index, name, kind, default, range, step, label. One table drives the
// definitions, and tests read it to check displays and ranges.
#pragma once

enum EParams
{
  kAttack = 0,
  kSustain = 1,
  kOutput = 2,
  kBypass = 3,       // engage switch: 1 processing on, 0 input passed through
  kOversampling = 4, // 1 runs the gain stage at twice the sample rate
  kParamCount = 5
};

struct ParameterDefinition
{
  int mIndex;
  const char* mName;
  bool mIsInteger; // ConfigureInt (step 1) rather than ConfigureDouble
  double mDefault;
  double mMin;
  double mMax;
  double mStep;
  const char* mLabel;
};

inline constexpr ParameterDefinition kParameterDefinitions[kParamCount] = {
    {kAttack, "Attack", false, 0.0, -15.0, 15.0, 0.1, "dB"},
    {kSustain, "Sustain", false, 0.0, -15.0, 15.0, 0.1, "dB"},
    {kOutput, "Output", false, 0.0, -15.0, 15.0, 0.1, "dB"},
    {kBypass, "Bypass", true, 1.0, 0.0, 1.0, 1.0, ""},
    {kOversampling, "Oversampling", true, 0.0, 0.0, 1.0, 1.0, ""},
};

// Display texts of "Oversampling", added after the definitions, in this order.
inline constexpr struct
{
  double mValue;
  const char* mText;
} kOversamplingValueTexts[2] = {{0.0, "OS Off"}, {1.0, "OS On"}};
