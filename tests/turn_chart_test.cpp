// The city's story on a chart: a few turns drawn in ASCII and in block elements, figures at the
// ends of what integers hold and below zero, a single turn, more turns than columns, and the
// chart's bounds at every size of screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TurnChart.h"

namespace {

// A chart of the turns given, which must outlive it.
TurnChart chart_of(const std::vector<TurnFigures>& turns) {
  return TurnChart(turns);
}

std::size_t columns_of(const std::string& line) {
  std::size_t columns = 0;
  for (const char byte : line) {
    columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return columns;
}

// Six turns of a young city: it grows, spends on a building in turn 3 and earns it back.
const std::vector<TurnFigures> SIX_TURNS{
    {1, 0, 150, 0},  {2, 10, 100, -20}, {3, 20, 50, 10},
    {4, 30, 60, 10}, {5, 40, 80, 20},   {6, 70, 150, 40},
};

TEST(TurnChartTest, DrawsAFewTurnsInAscii) {
  const std::vector<std::string> expected{
      "Turns 1 to 6", "Population: 70", "  70 |     #", "     |    .#",
      "     |  .###", "   0 |.#####",   "Budget: $150", " 150 |#    #",
      "     |#.   #", "     |##  .#",   "  50 |##.###", "Revenue: 40",
      "  40 |     #", "     |. ####",   " -20 |#.####", "Turn  1   5",
  };
  EXPECT_EQ(chart_of(SIX_TURNS).lines(60, 16, false), expected);
}

TEST(TurnChartTest, DrawsAFewTurnsInBlockElements) {
  const std::vector<std::string> expected{
      "Turns 1 to 6", "Population: 70", "  70 |     █", "     |    ▃█",
      "     |  ▂▆██", "   0 |▁▅████",   "Budget: $150", " 150 |█    █",
      "     |█▁   █", "     |██  ▂█",   "  50 |██▁▄██", "Revenue: 40",
      "  40 |     █", "     |▁ ▅▅██",   " -20 |█▁████", "Turn  1   5",
  };
  EXPECT_EQ(chart_of(SIX_TURNS).lines(60, 16, true), expected);
}

TEST(TurnChartTest, ScalesFiguresAtTheLimitsAndBelowZero) {
  constexpr std::int64_t HIGHEST = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t LOWEST = std::numeric_limits<std::int32_t>::min();
  // A flat population shows one label; a budget from one end of the integers to the other,
  // and a revenue that never rises to zero, each fill their band.
  const std::vector<std::string> expected{
      "Turns 1 to 3",     "Population: 0",    "            |",    "            |",
      "            |",    "          0 |...", "Budget: $0",       " 2147483647 |#",
      "            |# .", "            |# #", "-2147483648 |#.#", "Revenue: -1",
      "         -1 |  #", "            |# #", "        -10 |#.#", "       Turn  1",
  };
  EXPECT_EQ(
      chart_of({{1, 0, HIGHEST, -5}, {2, 0, LOWEST, -10}, {3, 0, 0, -1}}).lines(60, 16, false),
      expected);
}

TEST(TurnChartTest, SaysWhatOneTurnShows) {
  const std::vector<std::string> expected{
      "Turn 5 only: the chart grows as turns are played",
      "Population: 26",
      "     |",
      "     |",
      "     |",
      "  26 |.",
      "Budget: $98",
      "     |",
      "     |",
      "     |",
      "  98 |.",
      "Revenue: 52",
      "     |",
      "     |",
      "  52 |.",
      "Turn  5",
  };
  EXPECT_EQ(chart_of({{5, 26, 98, 52}}).lines(60, 16, false), expected);
}

TEST(TurnChartTest, ShowsTheLatestTurnsThatFit) {
  std::vector<TurnFigures> turns;
  for (int turn = 1; turn <= 100; ++turn) {
    turns.push_back({turn, turn, 1000 - turn, turn % 7 - 3});
  }
  const std::vector<std::string> lines = chart_of(turns).lines(60, 16, true);
  // Four columns of labels and " |" leave 54 for the turns 47 to 100.
  EXPECT_EQ(lines[0], "Turns 47 to 100: the last 54 of 100");
  EXPECT_EQ(lines[1], "Population: 100");
  EXPECT_EQ(lines[2].substr(0, 6), " 100 |");
  EXPECT_EQ(columns_of(lines[2]), 60U);
  EXPECT_EQ(lines[5].substr(0, 15), "  47 |▁▂▂");
  EXPECT_EQ(lines[7].substr(0, 15), " 953 |█▇▇");
  EXPECT_EQ(lines[10].substr(0, 6), " 900 |");
  EXPECT_EQ(lines[15], "Turn  47 50   55   60   65   70   75   80   85   90   95");
}

TEST(TurnChartTest, ShowsTheTurnsItIsGivenOrSaysThereAreNone) {
  const std::vector<TurnFigures> five(SIX_TURNS.begin(), SIX_TURNS.end() - 1);
  const TurnChart chart = chart_of(five);
  ASSERT_EQ(chart.recorded().size(), 5U);
  EXPECT_EQ(chart.lines(60, 16, false)[0], "Turns 1 to 5");
  EXPECT_EQ(chart.lines(60, 16, false)[1], "Population: 40");
  const TurnChart empty;
  const std::vector<std::string> lines = empty.lines(60, 16, false);
  ASSERT_EQ(lines.size(), 16U);
  EXPECT_EQ(lines[0], "No turn recorded yet");
}

// Exactly the lines asked for, none wider than the screen, whatever the story and the size;
// screens smaller than the game's smallest get a chart cut to fit, never one that spills over.
TEST(TurnChartTest, StaysWithinItsBoundsAtEverySize) {
  constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
  std::vector<TurnFigures> long_story;
  for (int turn = 1; turn <= 700; ++turn) {
    long_story.push_back({turn, turn * 3, 150 - turn, turn % 11});
  }
  const std::vector<std::vector<TurnFigures>> stories{
      {},         {{1, 0, 150, 0}},
      SIX_TURNS,  {{1, MOST, LEAST, 0}, {2, LEAST, MOST, -1}, {3, 0, 0, MOST}},
      long_story,
  };
  for (const std::vector<TurnFigures>& story : stories) {
    const TurnChart chart = chart_of(story);
    for (const bool utf8 : {false, true}) {
      for (const int width : {1, 2, 3, 5, 8, 13, 21, 34, 59, 60, 61, 62, 80, 133, 240}) {
        for (const int height : {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18, 24, 60}) {
          const std::vector<std::string> lines = chart.lines(width, height, utf8);
          SCOPED_TRACE(std::to_string(story.size()) + " turns at " + std::to_string(width) + "x" +
                       std::to_string(height));
          ASSERT_EQ(lines.size(), static_cast<std::size_t>(height));
          for (const std::string& line : lines) {
            ASSERT_LE(columns_of(line), static_cast<std::size_t>(width)) << line;
            ASSERT_TRUE(line.empty() || line.back() != ' ') << line;
          }
        }
      }
    }
  }
}

}  // namespace
