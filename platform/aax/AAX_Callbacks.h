// Procedure types of an effect description: the render procedure of a component and the
// factory procedures of an effect.
#pragma once

#include <cstdint>

// Native render procedure: the host calls it on its audio thread with the range
// [inInstancesBegin, inInstancesEnd) of pointers to the render records of the instances it
// renders. A plug-in's procedure may take its own record type in place of void (see the
// typed AAX_IComponentDescriptor::AddProcessProc_Native); the pointers are the same.
using AAX_CProcessProc = void (*)(void* const inInstancesBegin[], const void* inInstancesEnd);

// Optional per-instance initialisation and background procedures of a component.
using AAX_CInstanceInitProc = int32_t (*)(const void* inInstanceContext, int32_t inAction);
using AAX_CBackgroundProc = int32_t (*)();

// Selector the host may give back for a registered render procedure.
using AAX_CSelector = uint32_t;

// A factory procedure handed to AAX_IEffectDescriptor::AddProcPtr, stored as a plain function
// pointer; the host casts it back to the type its identifier names.
using AAX_CProcPtr = void (*)();
using AAX_CProcPtrID = int32_t;

enum AAX_EProcPtrID : AAX_CProcPtrID
{
  AAX_eProcPtrID_Create_EffectParameters = 0, // AAX_IEffectParameters* (*)()
  AAX_eProcPtrID_Create_EffectGUI = 1,        // AAX_IEffectGUI* (*)()
};

class AAX_IEffectParameters;
class AAX_IEffectGUI;
using AAX_CCreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CCreateEffectGUIProc = AAX_IEffectGUI* (*)();
