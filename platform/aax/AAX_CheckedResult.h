// A result that accepts only chosen AAX results: assigning any other traces
// "AAX_CheckedResult - throwing %s" to the host and throws AAX::Exception::ResultError.
// Lets a sequence of host calls stop at the first failure. Any thread; allocates (the set of
// accepted results).
#pragma once

#include <vector>

#include "AAX_Errors.h"

class AAX_CheckedResult
{
public:
  // Accepts AAX_SUCCESS alone.
  AAX_CheckedResult();

  // Back to accepting AAX_SUCCESS alone.
  void ResetAcceptedResults();
  void AddAcceptedResult(AAX_Result result);

  // Keeps an accepted result; throws AAX::Exception::ResultError carrying any other.
  AAX_CheckedResult& operator=(AAX_Result result);

  // The last result assigned (AAX_SUCCESS before the first).
  AAX_Result Result() const { return mLastResult; }
  operator AAX_Result() const { return mLastResult; }

private:
  std::vector<AAX_Result> mAcceptedResults;
  AAX_Result mLastResult = AAX_SUCCESS;
};
