// Small enumerations of the effect description.
#pragma once

#include <cstdint>

// Kinds of MIDI node a render record may hold.
enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// How a data-in port delivers its packets to the render record.
enum AAX_EDataInPortType : int32_t
{
  AAX_eDataInPortType_Unbuffered = 0,
  AAX_eDataInPortType_Buffered = 1, // the latest packet posted before the render call
};

// Options of a private-data field.
enum AAX_EPrivateDataOptions : int32_t
{
  AAX_ePrivateDataOptions_DefaultOptions = 0,
};

// Categories of an effect.
enum AAX_EPlugInCategory : uint32_t
{
  AAX_ePlugInCategory_None = 0,
  AAX_ePlugInCategory_Dynamics = 2,
};
