/*
 * Maps each result code to its enumerator name as a static text, so callers may keep the pointer.
 * Codes outside the enumeration, such as -1, give "<unknown>".
 */
#include "AAX_Errors.h"

const char* AAX_ResultName(AAX_Result result)
{
  switch (result)
  {
  case AAX_SUCCESS:
    return "AAX_SUCCESS";
  case AAX_ERROR_INVALID_PARAMETER_ID:
    return "AAX_ERROR_INVALID_PARAMETER_ID";
  case AAX_ERROR_NULL_OBJECT:
    return "AAX_ERROR_NULL_OBJECT";
  case AAX_ERROR_INVALID_CHUNK_INDEX:
    return "AAX_ERROR_INVALID_CHUNK_INDEX";
  case AAX_ERROR_INVALID_CHUNK_ID:
    return "AAX_ERROR_INVALID_CHUNK_ID";
  case AAX_ERROR_INVALID_ARGUMENT:
    return "AAX_ERROR_INVALID_ARGUMENT";
  case AAX_ERROR_PROPERTY_UNDEFINED:
    return "AAX_ERROR_PROPERTY_UNDEFINED";
  case AAX_ERROR_UNKNOWN_EXCEPTION:
    return "AAX_ERROR_UNKNOWN_EXCEPTION";
  default:
    return "<unknown>";
  }
}
