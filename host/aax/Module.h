// A loaded AAX module: dlopen, the seven ACF exports, start-up and registration into the
// host's own collection, and the unload. The host speaks to the module only through the
// exports and the interfaces they hand over; it links none of the module's code.
//
// Main thread only. Instances hold a shared_ptr to their module, so it is unloaded only after
// the last instance has gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AAX_ACFExports.h"
#include "Description.h"
#include "DescriptionHost.h"

namespace vunohost
{

class Module
{
public:
  // Loads the module at path, calls ACFStartup and ACFRegisterPlugin and keeps what it
  // described. Throws HostError when the file is missing, is not an AAX module, or fails to
  // start or register (the message carries the result and the module's last trace).
  static std::shared_ptr<Module> Load(const std::string& path);

  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& Path() const { return mPath; }
  const PackageDescription& Package() const { return *mPackage; }
  uint64_t SDKVersion() const { return mSDKVersion; }
  // Assertion reports and traces the module sent to the host services so far.
  std::vector<HostMessage> Messages() const { return mHost.Messages(); }

  // Asks the module whether it can be unloaded (ACFCanUnloadNow: 0 when none of its objects
  // is alive).
  bool CanUnloadNow();

  // Releases the plug-in definition, asks ACFCanUnloadNow, calls ACFShutdown and closes the
  // library, unless the module still has live objects: it then stays loaded (a host cannot
  // unmap code that objects it holds may still run) and Unload returns false. Called by the
  // destructor when not called before.
  bool Unload();

private:
  explicit Module(std::string path);
  void LoadAndRegister();
  void* Symbol(const char* name) const;

  std::string mPath;
  void* mLibrary = nullptr;
  bool mStarted = false;
  bool mUnloaded = false;
  ACFStartupProc mStartup = nullptr;
  ACFShutdownProc mShutdown = nullptr;
  ACFRegisterPluginProc mRegisterPlugin = nullptr;
  ACFCanUnloadNowProc mCanUnloadNow = nullptr;
  ACFGetSDKVersionProc mGetSDKVersion = nullptr;
  uint64_t mSDKVersion = 0;
  DescriptionHost mHost;
  IACFUnknown* mDefinition = nullptr;           // one reference, released by Unload
  const PackageDescription* mPackage = nullptr; // owned by mHost
};

} // namespace vunohost
