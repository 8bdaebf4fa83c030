// The module's version block: what a file browser or a crash report shows of it.
#include "VUNOVersion.h"

extern "C" const char kVUNOModuleVersionInfo[];
extern "C" const char kVUNOModuleVersionInfo[] =
    "ProductName=VUNO\nCompanyName=Kelvance\nFileVersion=" VUNO_VERSION_STRING
    "\nOriginalFilename=VUNO.aaxplugin\n";
