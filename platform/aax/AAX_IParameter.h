// One host parameter as the SDK keeps it: identifier, name, normalised value, default,
// steps and the host's display of a value.
#pragma once

#include <string>

#include "AAX_Types.h"

class AAX_IAutomationDelegate;

enum AAX_EParameterType : int32_t
{
  AAX_eParameterType_Discrete = 0,
  AAX_eParameterType_Continuous = 1
};

class AAX_IParameter
{
public:
  virtual ~AAX_IParameter() = default;

  virtual AAX_CParamID Identifier() const = 0;
  virtual const char* Name() const = 0;
  virtual bool Automatable() const = 0;
  virtual int32_t GetNumberOfSteps() const = 0;
  virtual AAX_EParameterType GetType() const = 0;

  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  // The host's display text of a normalised value.
  virtual std::string GetValueString(double normalizedValue) const = 0;

  // A request to change the value: touch, post the value to the host, release, when an
  // automation delegate is set; otherwise the value is applied at once.
  virtual void SetNormalizedValue(double normalizedValue) = 0;
  // Applies a value the host has granted.
  virtual void UpdateNormalizedValue(double normalizedValue) = 0;
  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
};
