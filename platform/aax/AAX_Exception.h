// The SDK's exceptions. Only the AAX layer's entry points catch them; see AAXRegisterPlugin.
#pragma once

#include <string>

#include "AAX_Errors.h"

namespace AAX
{
namespace Exception
{

// Base of every SDK exception: carries a text.
class Any
{
public:
  explicit Any(std::string what);
  virtual ~Any();

  const char* what() const noexcept { return mWhat.c_str(); }

private:
  std::string mWhat;
};

// A failing AAX result. Its text names the result: "AAX_ERROR_NULL_OBJECT (-20004)".
class ResultError : public Any
{
public:
  explicit ResultError(AAX_Result result);

  AAX_Result Result() const { return mResult; }

  // The text of a result as ResultError carries it.
  static std::string Describe(AAX_Result result);

private:
  AAX_Result mResult;
};

} // namespace Exception
} // namespace AAX
