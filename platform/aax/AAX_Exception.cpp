/*
 * Builds the exception texts. ResultError joins a result's name and number, so -20004 reads
 * "AAX_ERROR_NULL_OBJECT (-20004)".
 */
#include "AAX_Exception.h"

#include <utility>

namespace AAX
{
namespace Exception
{

Any::Any(std::string what) : mWhat(std::move(what)) {}

Any::~Any() = default;

ResultError::ResultError(AAX_Result result) : Any(Describe(result)), mResult(result) {}

std::string ResultError::Describe(AAX_Result result)
{
  return std::string(AAX_ResultName(result)) + " (" + std::to_string(result) + ")";
}

} // namespace Exception
} // namespace AAX
