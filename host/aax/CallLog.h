// Every call a module makes into the host's description objects and host services, in order,
// with its arguments as text; and the answers the host is told to give instead of its own
// (a refusal or a throw at one call of a method), so that the module's failure paths can be
// driven from outside.
//
// Objects are named in the log by kind and creation number: "host", "services",
// "collection0", "descriptor0", "component0" (numbered over the whole host), "map0", ...
// Arguments are formatted in call order: integers in decimal, channel masks, stem formats,
// property values and the package version as 0x%08X, texts quoted (null as null), objects
// by name, procedures as "proc".
//
// Any thread: the description calls come from the host thread that registers the module, the
// host services' calls from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AAX_Callbacks.h"
#include "AAX_Errors.h"

namespace vunohost
{

// One call into the host.
struct HostCall
{
  HostCall(std::string object, std::string method);

  // The arguments, appended in call order as the log shows them.
  HostCall& Number(int64_t value);
  HostCall& Hex(uint32_t value);
  HostCall& Text(const char* text);
  HostCall& Object(const std::string& name);

  // "component0.AddMIDINode(6, 2, \"GlobalMIDI\", 0x0000FFFF)"
  std::string ToString() const;

  std::string mObject;                     // "component0"
  std::string mMethod;                     // "AddMIDINode"
  std::vector<std::string> mArgs;          // formatted arguments, in order
  std::vector<int64_t> mNumbers;           // the integer arguments, in order
  std::vector<std::string> mTexts;         // the text arguments, in order (null as "")
  AAX_CProcPtr mProc = nullptr;            // AddProcPtr's procedure
  AAX_CProcessProc mProcessProc = nullptr; // AddProcessProc_Native's procedure
  bool mNullExtraProcs = true; // AddProcessProc_Native: init, background, selector all null
};

class CallLog
{
public:
  // The name of the host services in the log. Their calls are never failed.
  static constexpr const char* kServices = "services";

  // The occurrence-th call (counted from 0) of a description method answers `code` instead
  // of the host, which then does nothing for it (a New... or GetPluginDefinition call gives
  // null); or the call runs `thrower`, which throws what the module is to meet.
  void Fail(const std::string& method, int occurrence, AAX_Result code);
  void ThrowAt(const std::string& method, int occurrence, std::function<void()> thrower);

  // Every call, in order.
  std::vector<HostCall> All() const;
  // Every call as text; without the host services' calls when withServices is false.
  std::vector<std::string> Lines(bool withServices = true) const;
  // The calls on one object ("component1"), or of one method, in order.
  std::vector<HostCall> On(const std::string& object) const;
  std::vector<HostCall> Of(const std::string& method) const;
  // A map's properties as "id=value" ("51=0x00000001"), in order.
  std::vector<std::string> Properties(const std::string& map) const;
  // The texts of the traces, and the expression texts of the assertion reports, in order.
  std::vector<std::string> Traces() const;
  std::vector<std::string> AssertionNotes() const;

  // For the host's objects: appends the call, then answers the code injected for it
  // (AAX_SUCCESS when none: the host answers itself) or runs the injected thrower.
  AAX_Result Record(HostCall call);
  // The name of a new object of a kind: the kind and its running number ("component2").
  std::string NextName(const std::string& kind);

private:
  using Occurrence = std::pair<std::string, int>; // method, number of the call

  mutable std::mutex mLock;
  std::vector<HostCall> mCalls;
  std::map<std::string, int> mMethodCalls; // description calls so far, by method
  std::map<Occurrence, AAX_Result> mFailures;
  std::map<Occurrence, std::function<void()>> mThrowers;
  std::map<std::string, int> mNextNumber; // by kind
};

} // namespace vunohost
