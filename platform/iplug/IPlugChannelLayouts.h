// The channel text of a plug-in's configuration ("1-1 2-2") as a list of channel
// configurations, each with its input and output buses.
#pragma once

#include <vector>

namespace iplug
{

// The two sides of a configuration.
enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// One bus: its side and its channel count.
struct IBusInfo
{
  ERoute mDirection = kInput;
  int mNChans = 0;
};

// One channel configuration: its input buses and its output buses, in text order.
struct IOConfig
{
  std::vector<IBusInfo> mBusInfo[2]; // [kInput], [kOutput]

  int NBuses(ERoute direction) const { return int(mBusInfo[direction].size()); }
  // The bus, or null when the side has no bus of that index.
  const IBusInfo* GetBusInfo(ERoute direction, int index) const;
  // Channel count of a bus; 0 when the side has no bus of that index.
  int NChansOnBusSAFE(ERoute direction, int index) const;
  // Channels of every bus of one side together.
  int GetTotalNChannels(ERoute direction) const;
};

// Parses the channel text into configs (cleared first) and returns the number of
// configurations.
//
// The text holds configurations separated by blanks; each is its inputs, a dash, its outputs
// ("2-2"). A side is one or more bus channel counts separated by dots ("2.1-2" has two input
// buses of 2 and 1 channels); a side written "0" has no bus. A word that is not of this form
// (or whose counts do not fit an int) is skipped. A null text gives no configuration.
//
// The counters receive, over all configurations: the largest channel total on the input and
// on the output side, and the largest number of input and of output buses (0 when there is
// no configuration). Any thread; allocates.
int ParseChannelLayouts(const char* text, std::vector<IOConfig>& configs, int& maxNInChans,
                        int& maxNOutChans, int& maxNInBuses, int& maxNOutBuses);

} // namespace iplug
