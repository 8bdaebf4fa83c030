// Identifiers of the properties a component's property map carries. Every value is a 32-bit
// AAX_CPropertyValue.
#pragma once

#include <cstdint>

enum AAX_EProperty : int32_t
{
  AAX_eProperty_ManufacturerID = 11,               // four-character code of the maker
  AAX_eProperty_ProductID = 12,                    // four-character code of the product
  AAX_eProperty_PlugInID_Native = 13,              // type ID of the real-time component
  AAX_eProperty_PlugInID_AudioSuite = 14,          // type ID of the off-line (AudioSuite) type
  AAX_eProperty_InputStemFormat = 51,              // stem format of the main input
  AAX_eProperty_OutputStemFormat = 52,             // stem format of the main output
  AAX_eProperty_LatencyContribution = 56,          // samples
  AAX_eProperty_CanBypass = 60,                    // 0 or 1
  AAX_eProperty_HybridOutputStemFormat = 90,       // stem format of the hybrid output
  AAX_eProperty_HybridInputStemFormat = 91,        // stem format of the hybrid input
  AAX_eProperty_SupportsSideChainInput = 116,      // 1: the component takes a side-chain input
  AAX_eProperty_UsesClientGUI = 151,               // 1: the host draws the editor
  AAX_eProperty_Constraint_Location = 300,         // where the processing may run
  AAX_eProperty_Constraint_MultiMonoSupport = 304, // 0: no multi-mono instances
  AAX_eProperty_UsesTransport = 306,               // 1: the component reads the transport node
};
