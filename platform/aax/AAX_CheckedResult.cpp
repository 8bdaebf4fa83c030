/*
 * Checks each result assigned against the accepted list. A result outside the list is traced to
 * the host at critical priority and then thrown. An accepted one is stored and the object is
 * returned, so assignments can be chained.
 */
#include "AAX_CheckedResult.h"

#include <algorithm>

#include "AAX_CHostServices.h"
#include "AAX_Exception.h"

AAX_CheckedResult::AAX_CheckedResult()
{
  ResetAcceptedResults();
}

void AAX_CheckedResult::ResetAcceptedResults()
{
  // assign(1, ...) drops every added result, so only AAX_SUCCESS remains.
  mAcceptedResults.assign(1, AAX_SUCCESS);
}

void AAX_CheckedResult::AddAcceptedResult(AAX_Result result)
{
  mAcceptedResults.push_back(result);
}

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_Result result)
{
  if (std::find(mAcceptedResults.begin(), mAcceptedResults.end(), result) == mAcceptedResults.end())
  {
    const AAX::Exception::ResultError error(result);
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, "AAX_CheckedResult - throwing %s",
                             error.what());
    throw error;
  }
  // Reached only for accepted results; after a throw the previous result stays.
  mLastResult = result;
  return *this;
}
