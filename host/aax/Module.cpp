/*
 * Loads a module in a fixed order: Load builds the object, then LoadAndRegister checks the file,
 * opens it, resolves the exports, starts the module and registers it into mHost, throwing
 * HostError at the first step that fails. Unload undoes these steps in reverse and also runs when
 * the object is destroyed, so the throw from a failed load still closes the library through the
 * destructor. mStarted records whether ACFStartup succeeded, which decides whether ACFShutdown and
 * ACFCanUnloadNow are called.
 */
#include "Module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "HostErrors.h"

namespace vunohost
{

namespace
{
// The last trace the module sent, for a failure message: " (module: ...)" or nothing.
std::string LastTrace(const std::vector<HostMessage>& messages)
{
  // Searches from the newest message back, so the trace closest to the failure is the one
  // reported.
  for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    if (it->mKind == HostMessage::kTrace) return " (module: " + it->mText + ")";
  return {};
}
} // namespace

std::shared_ptr<Module> Module::Load(const std::string& path)
{
  // The constructor is private, so the object is made with new rather than make_shared; if
  // LoadAndRegister throws, this shared_ptr destroys the object and its destructor runs Unload.
  std::shared_ptr<Module> module(new Module(path));
  module->LoadAndRegister();
  return module;
}

Module::Module(std::string path) : mPath(std::move(path)) {}

Module::~Module()
{
  Unload();
}

void* Module::Symbol(const char* name) const
{
  void* symbol = dlsym(mLibrary, name);
  if (!symbol) throw HostError(mPath + " is not an AAX module: it does not export " + name);
  return symbol;
}

void Module::LoadAndRegister()
{
  struct stat status;
  // Checking the file first gives errno's reason for a missing path instead of dlopen's text, and
  // lets a directory be refused by name.
  if (stat(mPath.c_str(), &status) != 0)
    throw HostError("cannot load the module " + mPath + ": " + std::strerror(errno));
  if (S_ISDIR(status.st_mode))
    throw HostError("cannot load the module " + mPath + ": it is a directory");

  // A name without a slash would make dlopen search the library path instead of this file.
  const std::string file = mPath.find('/') == std::string::npos ? "./" + mPath : mPath;
  // RTLD_NOW resolves every undefined symbol here, so a module with a missing dependency fails to
  // load rather than later during a call; RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  mLibrary = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary)
  {
    const char* reason = dlerror();
    throw HostError("cannot load the module " + mPath + ": " +
                    (reason ? reason : "unknown reason"));
  }

  mStartup = reinterpret_cast<ACFStartupProc>(Symbol("ACFStartup"));
  mShutdown = reinterpret_cast<ACFShutdownProc>(Symbol("ACFShutdown"));
  mRegisterPlugin = reinterpret_cast<ACFRegisterPluginProc>(Symbol("ACFRegisterPlugin"));
  mCanUnloadNow = reinterpret_cast<ACFCanUnloadNowProc>(Symbol("ACFCanUnloadNow"));
  mGetSDKVersion = reinterpret_cast<ACFGetSDKVersionProc>(Symbol("ACFGetSDKVersion"));
  // These two exports are only checked for presence: Symbol throws if either is absent, and the
  // pointers are not kept.
  Symbol("ACFRegisterComponent");
  Symbol("ACFGetClassFactory");

  // A failing version query is not fatal; the version is then reported as 0.
  if (mGetSDKVersion(&mSDKVersion) != ACF_OK) mSDKVersion = 0;

  const ACFRESULT started = mStartup(&mHost);
  if (started != ACF_OK)
    throw HostError("the module " + mPath + " failed to start: " + ResultText(started) +
                    LastTrace(mHost.Messages()));
  // Set only after a successful start, so a failed start leads Unload to skip ACFShutdown and
  // ACFCanUnloadNow.
  mStarted = true;

  IACFUnknown* definition = nullptr;
  const ACFRESULT registered = mRegisterPlugin(&mHost, &definition);
  if (registered != ACF_OK)
  {
    if (definition) definition->Release();
    throw HostError("the module " + mPath + " failed to register: " + ResultText(registered) +
                    LastTrace(mHost.Messages()));
  }
  mDefinition = definition;
  // The handed-back object must match a definition the host services collected during
  // registration; otherwise there is no package to describe.
  mPackage = mHost.FindDefinition(definition);
  if (!mPackage)
    throw HostError("the module " + mPath +
                    " registered without handing back this host's plug-in definition");
  if (mPackage->mEffects.empty()) throw HostError("the module " + mPath + " describes no effect");
}

bool Module::CanUnloadNow()
{
  return mCanUnloadNow && mCanUnloadNow(&mHost) == ACF_OK;
}

bool Module::Unload()
{
  // Repeated calls, including the destructor's after an explicit Unload, return true and do
  // nothing.
  if (mUnloaded) return true;
  mUnloaded = true;
  if (mDefinition)
  {
    // The definition is released before ACFCanUnloadNow is asked, so this host's own reference
    // does not count as a live object.
    mDefinition->Release();
    mDefinition = nullptr;
  }
  if (!mLibrary) return true;
  // A module that never started made no objects.
  const bool unloadable = !mStarted || CanUnloadNow();
  // Shutdown runs even when objects remain alive; only the dlclose is skipped in that case.
  if (mStarted) mShutdown(&mHost);
  mStarted = false;
  if (!unloadable) return false; // live objects may still run the module's code
  dlclose(mLibrary);
  mLibrary = nullptr;
  return true;
}

} // namespace vunohost
