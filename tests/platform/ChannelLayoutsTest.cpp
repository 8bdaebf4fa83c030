#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPlugChannelLayouts.h"

using iplug::IOConfig;
using iplug::kInput;
using iplug::kOutput;

namespace
{

// One configuration as channel counts per bus: {inputs}, {outputs}.
struct Layout
{
  std::vector<int> mIn;
  std::vector<int> mOut;
};

struct ParseCase
{
  const char* mText;
  std::vector<Layout> mLayouts;
  int mMaxInChans, mMaxOutChans, mMaxInBuses, mMaxOutBuses;
};

std::vector<int> Counts(const IOConfig& config, iplug::ERoute direction)
{
  std::vector<int> counts;
  for (int bus = 0; bus < config.NBuses(direction); ++bus)
    counts.push_back(config.GetBusInfo(direction, bus)->mNChans);
  return counts;
}

class ChannelLayoutsParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ChannelLayoutsParse, GivesTheConfigurationsInTextOrderWithTheirCounters)
{
  const ParseCase& c = GetParam();
  // Stale content and counters must not survive the parse.
  std::vector<IOConfig> configs(3);
  int maxInChans = -7, maxOutChans = -7, maxInBuses = -7, maxOutBuses = -7;

  const int n = iplug::ParseChannelLayouts(c.mText, configs, maxInChans, maxOutChans, maxInBuses,
                                           maxOutBuses);

  ASSERT_EQ(n, int(c.mLayouts.size()));
  ASSERT_EQ(configs.size(), c.mLayouts.size());
  for (size_t i = 0; i < configs.size(); ++i)
  {
    SCOPED_TRACE("configuration " + std::to_string(i));
    EXPECT_EQ(Counts(configs[i], kInput), c.mLayouts[i].mIn);
    EXPECT_EQ(Counts(configs[i], kOutput), c.mLayouts[i].mOut);
    for (int bus = 0; bus < configs[i].NBuses(kInput); ++bus)
      EXPECT_EQ(configs[i].GetBusInfo(kInput, bus)->mDirection, kInput);
    for (int bus = 0; bus < configs[i].NBuses(kOutput); ++bus)
      EXPECT_EQ(configs[i].GetBusInfo(kOutput, bus)->mDirection, kOutput);
  }
  EXPECT_EQ(maxInChans, c.mMaxInChans);
  EXPECT_EQ(maxOutChans, c.mMaxOutChans);
  EXPECT_EQ(maxInBuses, c.mMaxInBuses);
  EXPECT_EQ(maxOutBuses, c.mMaxOutBuses);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChannelLayoutsParse,
    testing::Values(
        // The product's channel text: mono then stereo, one bus a side.
        ParseCase{"1-1 2-2", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
        ParseCase{"2-2 1-1", {{{2}, {2}}, {{1}, {1}}}, 2, 2, 1, 1},
        // Several buses a side: the channel maxima are totals, the bus maxima counts.
        ParseCase{"2.2-2", {{{2, 2}, {2}}}, 4, 2, 2, 1},
        ParseCase{"1-1 2.1-2.2.2", {{{1}, {1}}, {{2, 1}, {2, 2, 2}}}, 3, 6, 2, 3},
        // "0" is a side without a bus.
        ParseCase{"0-2", {{{}, {2}}}, 0, 2, 0, 1},
        ParseCase{"  1-1    2-2 ", {{{1}, {1}}, {{2}, {2}}}, 2, 2, 1, 1},
        ParseCase{"", {}, 0, 0, 0, 0}, ParseCase{nullptr, {}, 0, 0, 0, 0},
        ParseCase{"   ", {}, 0, 0, 0, 0},
        // Malformed words are skipped; the well-formed ones around them stay in order.
        ParseCase{"1- -1 a-b 1-1-1 1..1-1 1.-1 12 2-2", {{{2}, {2}}}, 2, 2, 1, 1},
        ParseCase{"1-1 x 8-8", {{{1}, {1}}, {{8}, {8}}}, 8, 8, 1, 1},
        // A count that does not fit an int is malformed, not wrapped round.
        ParseCase{"99999999999-1 2147483647-1", {{{2147483647}, {1}}}, 2147483647, 1, 1, 1}));

TEST(ChannelLayouts, MissingBusesReadAsAbsent)
{
  std::vector<IOConfig> configs;
  int a, b, c, d;
  ASSERT_EQ(iplug::ParseChannelLayouts("2-1.1", configs, a, b, c, d), 1);
  const IOConfig& config = configs[0];

  EXPECT_EQ(config.NChansOnBusSAFE(kInput, 0), 2);
  EXPECT_EQ(config.NChansOnBusSAFE(kInput, 1), 0);
  EXPECT_EQ(config.NChansOnBusSAFE(kInput, -1), 0);
  EXPECT_EQ(config.GetBusInfo(kInput, 1), nullptr);
  EXPECT_EQ(config.GetBusInfo(kOutput, -1), nullptr);
  EXPECT_EQ(config.NChansOnBusSAFE(kOutput, 1), 1);
  EXPECT_EQ(config.GetTotalNChannels(kOutput), 2);
}

} // namespace
