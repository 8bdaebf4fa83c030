// The AAX description of VUNO: one effect, its names and category, one component per channel
// configuration, the two factory procedures, the effect identifier, the manufacturer name and
// the package version. GetEffectDescriptions (declared in AAX_Init.h) is the entry.
#pragma once

#include <cstdint>

#include "AAX_ICollection.h"
#include "AAX_Init.h"
#include "ComponentSetupInfo.h"
#include "IPlugChannelLayouts.h"
#include "VUNOConfig.h"

// The effect identifier: the maker's domain kelvance.com reversed, "aax", the product name.
constexpr const char* kEffectID = "com.kelvance.aax.VUNO";

constexpr const char* kDescriptionMidiNodeName = "VUNO Midi";

// Type identifiers by configuration number: native (real-time) and AudioSuite (off-line).
constexpr int kNumDescribedConfigs = 2;
constexpr uint32_t kNativeTypeIDs[kNumDescribedConfigs] = {AAX_FourCC('I', 'E', 'F', '1'),
                                                           AAX_FourCC('I', 'E', 'F', '2')};
constexpr uint32_t kAudioSuiteTypeIDs[kNumDescribedConfigs] = {AAX_FourCC('I', 'E', 'A', '1'),
                                                               AAX_FourCC('I', 'E', 'A', '2')};

// Gives every piece of name (the text up to a newline or the end, stopping at the first empty
// piece) to the descriptor's names and then to the collection's package names. Returns the
// descriptor's results ORed; the collection's are not used. Registration thread; allocates.
AAX_Result AddEffectNames(const char* name, AAX_IEffectDescriptor* descriptor,
                          AAX_ICollection* collection);

// Every field of setupInfo to its default; returns setupInfo.
ComponentSetupInfo& InitComponentSetupDefaults(ComponentSetupInfo& setupInfo);

// The product's values for one parsed configuration, with the type IDs the caller picked by
// the configuration's number.
void FillComponentSetup(const iplug::IOConfig& config, uint32_t nativeTypeID,
                        uint32_t audioSuiteTypeID, ComponentSetupInfo& setupInfo);

// The stem format of one bus (direction 0 input, 1 output) by its channel count;
// AAX_eStemFormat_None for counts without a format and for a bus the configuration lacks.
int32_t StemFormatForChannels(const iplug::IOConfig& config, int direction, int busIndex);
