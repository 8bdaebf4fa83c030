// The module's version block: what a file browser or a crash report shows of it.
extern "C" const char kVUNOModuleVersionInfo[];
extern "C" const char kVUNOModuleVersionInfo[] =
    "ProductName=VUNO\nCompanyName=Kelvance\nFileVersion=2.0.0\nOriginalFilename=VUNO.aaxplugin\n";
