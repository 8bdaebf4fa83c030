/*
 * Records each call into the host as a HostCall, built by chained argument appenders. Record
 * answers a call with any refusal code or thrower injected for the n-th call of that method.
 * Record, the injection setters, the queries and NextName share one mutex. The queries filter a
 * copy of the list taken through All, so no query holds the lock while it formats.
 */
#include "CallLog.h"

#include <cstdio>

namespace vunohost
{

HostCall::HostCall(std::string object, std::string method)
    : mObject(std::move(object)), mMethod(std::move(method))
{
}

HostCall& HostCall::Number(int64_t value)
{
  mArgs.push_back(std::to_string(value));
  mNumbers.push_back(value);
  return *this;
}

// Keeps the value in mNumbers as well as the formatted text. The 16-byte buffer holds the ten
// characters of 0x%08X plus the terminator.
HostCall& HostCall::Hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  mArgs.push_back(text);
  mNumbers.push_back(value);
  return *this;
}

// A null text shows as null in the log but is stored as an empty string in mTexts, so positions in
// mTexts still line up with the text arguments.
HostCall& HostCall::Text(const char* text)
{
  mArgs.push_back(text ? "\"" + std::string(text) + "\"" : "null");
  mTexts.push_back(text ? text : "");
  return *this;
}

// Object names go only to mArgs, so they take no slot in mNumbers or mTexts.
HostCall& HostCall::Object(const std::string& name)
{
  mArgs.push_back(name);
  return *this;
}

std::string HostCall::ToString() const
{
  std::string text = mObject + "." + mMethod + "(";
  for (size_t i = 0; i < mArgs.size(); ++i)
    text += (i ? ", " : "") + mArgs[i];
  return text + ")";
}

void CallLog::Fail(const std::string& method, int occurrence, AAX_Result code)
{
  std::lock_guard<std::mutex> lock(mLock);
  mFailures[{method, occurrence}] = code;
}

void CallLog::ThrowAt(const std::string& method, int occurrence, std::function<void()> thrower)
{
  std::lock_guard<std::mutex> lock(mLock);
  mThrowers[{method, occurrence}] = std::move(thrower);
}

// Returns a copy, so callers walk it after the lock is released.
std::vector<HostCall> CallLog::All() const
{
  std::lock_guard<std::mutex> lock(mLock);
  return mCalls;
}

std::vector<std::string> CallLog::Lines(bool withServices) const
{
  std::vector<std::string> lines;
  for (const HostCall& call : All())
    if (withServices || call.mObject != kServices) lines.push_back(call.ToString());
  return lines;
}

std::vector<HostCall> CallLog::On(const std::string& object) const
{
  std::vector<HostCall> calls;
  for (const HostCall& call : All())
    if (call.mObject == object) calls.push_back(call);
  return calls;
}

std::vector<HostCall> CallLog::Of(const std::string& method) const
{
  std::vector<HostCall> calls;
  for (const HostCall& call : All())
    if (call.mMethod == method) calls.push_back(call);
  return calls;
}

// Reads the first two arguments of each call on the map, which AddProperty logs as the id and the
// hex value. at() throws if a call on that object has fewer arguments.
std::vector<std::string> CallLog::Properties(const std::string& map) const
{
  std::vector<std::string> properties;
  for (const HostCall& call : On(map))
    properties.push_back(call.mArgs.at(0) + "=" + call.mArgs.at(1));
  return properties;
}

std::vector<std::string> CallLog::Traces() const
{
  std::vector<std::string> traces;
  for (const HostCall& call : Of("Trace"))
    traces.push_back(call.mTexts.at(0));
  return traces;
}

std::vector<std::string> CallLog::AssertionNotes() const
{
  std::vector<std::string> notes;
  for (const HostCall& call : Of("HandleAssertFailure"))
    notes.push_back(call.mTexts.at(1));
  return notes;
}

AAX_Result CallLog::Record(HostCall call)
{
  AAX_Result answer = AAX_SUCCESS;
  std::function<void()> thrower;
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (call.mObject != kServices)
    {
      // Calls are counted per method name across all objects, whether or not anything is injected.
      // With Fail("AddAudioIn", 1, code), the second AddAudioIn on any component is refused.
      const Occurrence occurrence{call.mMethod, mMethodCalls[call.mMethod]++};
      if (auto found = mFailures.find(occurrence); found != mFailures.end()) answer = found->second;
      if (auto found = mThrowers.find(occurrence); found != mThrowers.end())
        thrower = found->second;
    }
    mCalls.push_back(std::move(call));
  }
  // Outside the lock: what is thrown may be caught by a module that calls the host again.
  if (thrower) thrower();
  return answer;
}

std::string CallLog::NextName(const std::string& kind)
{
  std::lock_guard<std::mutex> lock(mLock);
  return kind + std::to_string(mNextNumber[kind]++);
}

} // namespace vunohost
