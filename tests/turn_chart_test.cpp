// The city's story on a chart: a few turns drawn in ASCII and in block elements, a turn picked,
// figures at the ends of what integers hold and below zero, turns at the turn limit, a single
// turn, more turns than columns, and the chart's bounds at every size of screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TurnChart.h"

namespace {

// The chart's latest turns, as many as its width holds, with the last one picked: the chart as it
// opens.
std::vector<std::string> latest(const TurnChart& chart, int width, int height, bool utf8) {
  const std::size_t count = chart.recorded().size();
  const std::size_t shown = std::min(count, chart.room(width));
  return chart.lines(width, height, utf8, count - shown, count > 0 ? count - 1 : 0);
}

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

// Each column a turn: the population and budget it began with, and the revenue that the next
// record says it brought; the last turn, in play, has brought nothing yet.
TEST(TurnChartTest, DrawsAFewTurnsInAscii) {
  const std::vector<std::string> expected{
      "Turn 6, the 6th of the 6 turns in the chart",
      "Population as it began: 70",
      "  70 |     #",
      "     |    .#",
      "     |  .###",
      "   0 |.#####",
      "Budget as it began: $150",
      " 150 |#    #",
      "     |##  .#",
      "  50 |##.###",
      "Revenue brought: none yet",
      "  40 |    #",
      "     | ####",
      " -20 |.####",
      "           ^",
      "Turn  1   5",
  };
  EXPECT_EQ(latest(chart_of(SIX_TURNS), 60, 16, false), expected);
}

TEST(TurnChartTest, DrawsAFewTurnsInBlockElements) {
  const std::vector<std::string> expected{
      "Turn 6, the 6th of the 6 turns in the chart",
      "Population as it began: 70",
      "  70 |     █",
      "     |    ▃█",
      "     |  ▂▆██",
      "   0 |▁▅████",
      "Budget as it began: $150",
      " 150 |█    █",
      "     |█▅   █",
      "  50 |██▁▃██",
      "Revenue brought: none yet",
      "  40 |    █",
      "     | ▅▅██",
      " -20 |▁████",
      "           ^",
      "Turn  1   5",
  };
  EXPECT_EQ(latest(chart_of(SIX_TURNS), 60, 16, true), expected);
}

// A picked turn heads the bands with its own figures and is marked under its column; where there
// is room the headings say what each figure is.
TEST(TurnChartTest, APickedTurnHeadsTheBands) {
  const std::vector<std::string> lines = chart_of(SIX_TURNS).lines(80, 16, false, 0, 2);
  EXPECT_EQ(lines[0], "Turn 3, the 3rd of the 6 turns in the chart");
  EXPECT_EQ(lines[1], "Population as it began: 20");
  EXPECT_EQ(lines[6], "Budget as it began: $50");
  EXPECT_EQ(lines[10], "Revenue it brought when played: 10");
  EXPECT_EQ(lines[14], "        ^");
  EXPECT_EQ(latest(chart_of(SIX_TURNS), 80, 16, false)[10],
            "Revenue it brought when played: none yet, it is the turn in play");
  // Shorter headings where the long ones do not fit.
  const std::vector<std::string> narrow = chart_of(SIX_TURNS).lines(24, 16, false, 0, 2);
  EXPECT_EQ(narrow[0], "Turn 3 (3 of 6)");
  EXPECT_EQ(narrow[1], "Population: 20");
  EXPECT_EQ(narrow[10], "Revenue brought: 10");
}

TEST(TurnChartTest, ScalesFiguresAtTheLimitsAndBelowZero) {
  constexpr std::int64_t HIGHEST = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t LOWEST = std::numeric_limits<std::int32_t>::min();
  // A flat population shows one label; a budget from one end of the integers to the other,
  // and a revenue that never rises to zero, each fill their band.
  const std::vector<std::string> expected{
      "Turn 3, the 3rd of the 3 turns in the chart",
      "Population as it began: 0",
      "            |",
      "            |",
      "            |",
      "          0 |...",
      "Budget as it began: $0",
      " 2147483647 |#",
      "            |# #",
      "-2147483648 |#.#",
      "Revenue brought: none yet",
      "         -1 | #",
      "            | #",
      "        -10 |.#",
      "               ^",
      "       Turn  1",
  };
  const std::vector<TurnFigures> turns{{1, 0, HIGHEST, -5}, {2, 0, LOWEST, -10}, {3, 0, 0, -1}};
  EXPECT_EQ(latest(chart_of(turns), 60, 16, false), expected);
  // A figure held at a limit is marked as the panel marks it.
  EXPECT_EQ(chart_of(turns).lines(60, 16, false, 0, 0)[6],
            "Budget as it began: $2147483647 (at the limit)");
  EXPECT_EQ(chart_of(turns).lines(60, 16, false, 0, 1)[6],
            "Budget as it began: $-2147483648 (at the limit)");
}

// At the turn limit the counter stays where it is, yet every turn played is a turn of its own: a
// column each, the picked one told by its place, the held number marked and labelled once.
TEST(TurnChartTest, TurnsAtTheLimitKeepAColumnEach) {
  constexpr int LAST = std::numeric_limits<int>::max();
  const std::vector<TurnFigures> turns{
      {LAST - 1, 5, 100, 0}, {LAST, 5, 110, 10}, {LAST, 5, 125, 15}};
  const TurnChart chart = chart_of(turns);
  EXPECT_EQ(chart.lines(80, 16, false, 0, 2)[0],
            "Turn 2147483647 (at the limit), the 3rd of the 3 turns in the chart");
  EXPECT_EQ(chart.lines(80, 16, false, 0, 1)[0],
            "Turn 2147483647 (at the limit), the 2nd of the 3 turns in the chart");
  EXPECT_EQ(chart.lines(60, 16, false, 0, 1)[0], "Turn 2147483647 (at the limit) (2 of 3)");
  const std::vector<std::string> lines = chart.lines(80, 16, false, 0, 2);
  // The budget band's bottom row: a bar for each of the three turns, the lowest half a row.
  EXPECT_EQ(lines[9].substr(lines[9].find('|')), "|.##");
  EXPECT_EQ(lines[15], "Turn  2147483646");
}

TEST(TurnChartTest, SaysWhatOneTurnShows) {
  const std::vector<std::string> expected{
      "Turn 5 only: the chart grows as turns are played",
      "Population as it began: 26",
      "     |",
      "     |",
      "     |",
      "  26 |.",
      "Budget as it began: $98",
      "     |",
      "     |",
      "  98 |.",
      "Revenue brought: none yet",
      "     |",
      "     |",
      "     |",
      "      ^",
      "Turn  5",
  };
  EXPECT_EQ(latest(chart_of({{5, 26, 98, 52}}), 60, 16, false), expected);
}

TEST(TurnChartTest, ShowsTheTurnsInViewAroundThePick) {
  std::vector<TurnFigures> turns;
  for (int turn = 1; turn <= 100; ++turn) {
    turns.push_back({turn, turn, 1000 - turn, turn % 7 - 3});
  }
  const TurnChart chart = chart_of(turns);
  // Four columns of labels and " |" leave 54 for the turns.
  ASSERT_EQ(chart.room(60), 54U);
  const std::vector<std::string> lines = latest(chart, 60, 16, true);
  EXPECT_EQ(lines[0], "Turn 100, the 100th of the 100 turns in the chart");
  EXPECT_EQ(lines[1], "Population as it began: 100");
  EXPECT_EQ(lines[2].substr(0, 6), " 100 |");
  EXPECT_EQ(columns_of(lines[2]), 60U);
  EXPECT_EQ(lines[5].substr(0, 15), "  47 |▁▂▂");
  EXPECT_EQ(lines[7].substr(0, 6), " 953 |");
  EXPECT_EQ(lines[9].substr(0, 6), " 900 |");
  EXPECT_EQ(lines[14], std::string(59, ' ') + "^");
  EXPECT_EQ(lines[15], "Turn  47 50   55   60   65   70   75   80   85   90   95");
  // From the first turn on, the first picked.
  const std::vector<std::string> first = chart.lines(60, 16, true, 0, 0);
  EXPECT_EQ(first[0], "Turn 1, the 1st of the 100 turns in the chart");
  EXPECT_EQ(first[10], "Revenue it brought when played: -1");
  EXPECT_EQ(first[14], "      ^");
  EXPECT_EQ(first[15].substr(0, 18), "Turn  1   5    10 ");
  // A first past the last shows the last turns that fit.
  EXPECT_EQ(chart.lines(60, 16, true, 500, 500), lines);
}

// The title names the picked turn's place in English: 11 to 13, and 111 to 113, take "th".
TEST(TurnChartTest, TitleGivesThePickedTurnsPlaceAsAnOrdinal) {
  std::vector<TurnFigures> turns;
  for (int turn = 1; turn <= 125; ++turn) {
    turns.push_back({turn, 0, 150, 0});
  }
  const TurnChart chart = chart_of(turns);
  const struct {
    std::size_t place;
    const char* ordinal;
  } cases[] = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
      {11, "11th"},   {12, "12th"},   {13, "13th"},   {14, "14th"},   {21, "21st"},
      {22, "22nd"},   {23, "23rd"},   {100, "100th"}, {101, "101st"}, {102, "102nd"},
      {103, "103rd"}, {111, "111th"}, {112, "112th"}, {113, "113th"}, {121, "121st"},
      {122, "122nd"}, {123, "123rd"}, {124, "124th"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = chart.lines(80, 16, false, c.place - 1, c.place - 1);
    EXPECT_EQ(lines[0], "Turn " + std::to_string(c.place) + ", the " + c.ordinal +
                            " of the 125 turns in the chart");
  }
}

TEST(TurnChartTest, ShowsTheTurnsItIsGivenOrSaysThereAreNone) {
  const std::vector<TurnFigures> five(SIX_TURNS.begin(), SIX_TURNS.end() - 1);
  const TurnChart chart = chart_of(five);
  ASSERT_EQ(chart.recorded().size(), 5U);
  EXPECT_EQ(latest(chart, 60, 16, false)[0], "Turn 5, the 5th of the 5 turns in the chart");
  EXPECT_EQ(latest(chart, 60, 16, false)[1], "Population as it began: 40");
  const TurnChart empty;
  const std::vector<std::string> lines = latest(empty, 60, 16, false);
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
          for (const std::size_t pick : {std::size_t{0}, story.size() / 2, story.size()}) {
            const std::vector<std::string> lines = chart.lines(width, height, utf8, pick, pick);
            SCOPED_TRACE(std::to_string(story.size()) + " turns at " + std::to_string(width) + "x" +
                         std::to_string(height) + ", from " + std::to_string(pick));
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
}

}  // namespace
