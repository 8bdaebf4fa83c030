#include "IPlugAAX_Procs.h"

// Procedure 1 of the effect description; the editor object comes with the editor.
AAX_IEffectGUI* CreateEffectGuiProc() { return nullptr; }
