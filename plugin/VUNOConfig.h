// The product's identity, shared by the plug-in's configuration record and its AAX description.
#pragma once

#include <cstdint>

#include "AAX_Types.h"

constexpr const char* kPluginName = "VUNO";     // newline-separated name pieces for AAX
constexpr const char* kProductName = "VUNO";
constexpr const char* kMakerName = "Kelvance";
constexpr const char* kChannelIOSpec = "1-1 2-2"; // mono to mono, stereo to stereo
constexpr int kVendorVersion = 0x00020000;         // 2.0.0: major << 16 | minor << 8 | patch
constexpr uint32_t kUniqueID = AAX_FourCC('V', 'N', 'O', '1'); // also the state chunk's ID
constexpr uint32_t kMakerID = AAX_FourCC('K', 'e', 'l', 'v');

// The editor's size in pixels at scale 1.0.
constexpr int kEditorWidth = 194;
constexpr int kEditorHeight = 527;
