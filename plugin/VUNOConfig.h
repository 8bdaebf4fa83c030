// The product's identity, shared by the plug-in's configuration record and its AAX description.
#pragma once

#include <cstdint>

#include "AAX_Types.h"
#include "VUNOVersion.h"

constexpr const char* kPluginName = "VUNO"; // newline-separated name pieces for AAX
constexpr const char* kProductName = "VUNO";
constexpr const char* kMakerName = "Kelvance";
constexpr const char* kChannelIOSpec = "1-1 2-2"; // mono to mono, stereo to stereo
// major << 16 | minor << 8 | patch, from project(VERSION)
constexpr int kVendorVersion =
    (VUNO_VERSION_MAJOR << 16) | (VUNO_VERSION_MINOR << 8) | VUNO_VERSION_PATCH;
constexpr uint32_t kUniqueID = AAX_FourCC('V', 'N', 'O', '1'); // also the state chunk's ID
constexpr uint32_t kMakerID = AAX_FourCC('K', 'e', 'l', 'v');

// The editor's size in pixels at scale 1.0.
constexpr int kEditorWidth = 194;
constexpr int kEditorHeight = 527;
