/*
 * Parses channel text in three levels. ParseChannelLayouts splits the text at blanks, ParseConfig
 * splits each word at its first dash, and ParseSide reads the dot-separated counts of one side
 * into buses. A malformed word is dropped whole, and the running maxima see only accepted
 * configurations.
 */
#include "IPlugChannelLayouts.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace iplug
{

namespace
{
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Reads one side ("2", "2.1", "0") from [p, end) into buses; false when it is malformed.
// "0" alone means no bus; a 0 among several counts is a bus of no channels.
bool ParseSide(const char* p, const char* end, ERoute direction, std::vector<IBusInfo>& buses)
{
  if (p == end) return false;
  while (true)
  {
    if (p == end || !IsDigit(*p)) return false;
    long long count = 0;
    while (p != end && IsDigit(*p))
    {
      count = count * 10 + (*p++ - '0');
      // Checked after every digit, so the long long can never overflow; "99999999999" fails here.
      if (count > INT_MAX) return false;
    }
    buses.push_back(IBusInfo{direction, int(count)});
    if (p == end) break;
    if (*p != '.') return false;
    ++p;
  }
  // With "0-2", the lone 0-channel input bus is removed, leaving no input bus; "0.2" keeps both
  // buses.
  if (buses.size() == 1 && buses[0].mNChans == 0) buses.clear();
  return true;
}

// One word "inputs-outputs"; false when it is malformed.
bool ParseConfig(const char* begin, const char* end, IOConfig& config)
{
  // Only the first dash splits the word. With "2-2-2", the output side reads 2 and then meets '-',
  // which is neither a digit nor a dot, so the word fails.
  const char* dash = std::find(begin, end, '-');
  if (dash == end) return false;
  return ParseSide(begin, dash, kInput, config.mBusInfo[kInput]) &&
         ParseSide(dash + 1, end, kOutput, config.mBusInfo[kOutput]);
}
} // namespace

const IBusInfo* IOConfig::GetBusInfo(ERoute direction, int index) const
{
  if (index < 0 || index >= NBuses(direction)) return nullptr;
  return &mBusInfo[direction][size_t(index)];
}

int IOConfig::NChansOnBusSAFE(ERoute direction, int index) const
{
  const IBusInfo* bus = GetBusInfo(direction, index);
  return bus ? bus->mNChans : 0;
}

int IOConfig::GetTotalNChannels(ERoute direction) const
{
  long long total = 0;
  for (const IBusInfo& bus : mBusInfo[direction])
    total += bus.mNChans;
  // Each bus count fits an int but their sum may not, hence the long long total clamped to
  // INT_MAX.
  return int(std::min<long long>(total, INT_MAX));
}

int ParseChannelLayouts(const char* text, std::vector<IOConfig>& configs, int& maxNInChans,
                        int& maxNOutChans, int& maxNInBuses, int& maxNOutBuses)
{
  configs.clear();
  maxNInChans = maxNOutChans = maxNInBuses = maxNOutBuses = 0;
  const char* p = text ? text : "";
  while (*p)
  {
    // Only spaces separate words; a tab or newline stays inside a word, which then fails to parse.
    while (*p == ' ')
      ++p;
    const char* wordEnd = p;
    while (*wordEnd && *wordEnd != ' ')
      ++wordEnd;
    // Reached only when spaces trail at the end of the text.
    if (wordEnd == p) break;
    IOConfig config;
    if (ParseConfig(p, wordEnd, config))
    {
      maxNInChans = std::max(maxNInChans, config.GetTotalNChannels(kInput));
      maxNOutChans = std::max(maxNOutChans, config.GetTotalNChannels(kOutput));
      maxNInBuses = std::max(maxNInBuses, config.NBuses(kInput));
      maxNOutBuses = std::max(maxNOutBuses, config.NBuses(kOutput));
      configs.push_back(std::move(config));
    }
    p = wordEnd;
  }
  return int(configs.size());
}

} // namespace iplug
