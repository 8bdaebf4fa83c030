// AAX result codes: 0 is success, failures are negative.
#pragma once

#include <cstdint>

using AAX_Result = int32_t;

enum AAX_EError : AAX_Result
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INVALID_ARGUMENT = -20008,
  AAX_ERROR_PROPERTY_UNDEFINED = -20039,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
};

// The name of a result code, for traces ("AAX_ERROR_NULL_OBJECT"); "<unknown>" otherwise.
const char* AAX_ResultName(AAX_Result result);
