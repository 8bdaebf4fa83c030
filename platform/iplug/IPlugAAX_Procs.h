// The two factory procedures the effect description hands to the host: procedure 0 makes a
// new instance's effect-parameters object, procedure 1 a new (unbound) editor object.
// Host thread; both allocate.
#pragma once

class AAX_IEffectParameters;
class AAX_IEffectGUI;

AAX_IEffectParameters* CreateEffectParametersProc();
AAX_IEffectGUI* CreateEffectGuiProc();
