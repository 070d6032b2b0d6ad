#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The figures of the city at the end of one turn.
struct TurnFigures {
  int turn;
  std::int64_t population;
  std::int64_t budget;
  std::int64_t revenue;
};

// The city's story: its population, budget and revenue turn by turn since it was founded or
// loaded in this session, and the chart of them as plain lines. The story is the session's own
// and is never saved; a front end records the city's figures when it founds or loads one and
// after every turn, and drops the last record when a turn is taken back.
//
// The chart has a line for its title, then a band for each figure (its name and latest value,
// then bars, each figure scaled from its own lowest to its own highest value, which label the
// band's bottom and top rows), and the turns along the bottom. It is drawn with Unicode's block
// elements, eight heights to a row, or in plain ASCII ('.' half a row, '#' a whole one) where
// the terminal's locale is not UTF-8. Every character of the chart takes one column.
class TurnChart {
 public:
  void record(const TurnFigures& figures) { turns.push_back(figures); }
  void drop_last() {
    if (!turns.empty()) {
      turns.pop_back();
    }
  }
  const std::vector<TurnFigures>& recorded() const { return turns; }

  // The chart in exactly `height` lines, none wider than `width` columns and none ending in a
  // space. A turn takes a column: when there are more turns than columns, the chart shows the
  // latest that fit and its title says so.
  std::vector<std::string> lines(int width, int height, bool utf8) const;

 private:
  std::vector<TurnFigures> turns;
};
