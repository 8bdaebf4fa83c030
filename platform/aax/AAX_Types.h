// Basic AAX value types.
#pragma once

#include <cstdint>

#include "AAX_Errors.h"

using AAX_CTypeID = uint32_t;    // four-character code, first character most significant
using AAX_CFieldIndex = int32_t; // slot of a render record
using AAX_CPropertyValue = int32_t;
using AAX_CParamID = const char*; // host parameter identifier, "1" to "5" for VUNO
using AAX_CSampleRate = float;
using AAX_CBoolean = uint8_t;

// Builds a four-character code: AAX_FourCC('V','N','O','1').
constexpr uint32_t AAX_FourCC(char a, char b, char c, char d)
{
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

// Stem formats: layout index in the upper 16 bits, channel count in the lower 16.
enum AAX_EStemFormat : int32_t
{
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = int32_t(0xFF9C0000),
};

constexpr int32_t AAX_STEM_FORMAT_CHANNEL_COUNT(int32_t format)
{
  return format & 0xFFFF;
}

// The stored state chunk as the host hands it over. fData holds fSize bytes.
struct AAX_SPlugInChunkHeader
{
  int32_t fSize;
  int32_t fVersion;
  AAX_CTypeID fManufacturerID;
  AAX_CTypeID fProductID;
  AAX_CTypeID fPlugInID;
  AAX_CTypeID fChunkID;
  unsigned char fName[32];
};

struct AAX_SPlugInChunk : AAX_SPlugInChunkHeader
{
  char fData[1]; // the host allocates the record with room for fSize bytes here
};
