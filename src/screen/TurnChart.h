#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "TurnFigures.h"

// The chart of the city's story as plain lines: its population, budget and revenue turn by turn
// since it was founded or loaded in this session, as the session records them (CitySession).
// The story is never saved. A chart is a view of the records it is given, which must outlive it.
//
// A column is a turn: the population and the budget it began with, as the status showed them
// then, and the revenue it brought when it was played (which the status showed as "Revenue"
// while it was the turn in play; the turn in play has brought nothing yet). One turn is picked:
// its figures head the bands, and a mark stands under its column.
//
// The chart has a line for its title, then a band for each figure (its name and the picked
// turn's value, then bars, each figure scaled from its own lowest to its own highest value in
// view, which label the band's bottom and top rows), the mark, and the turns along the bottom.
// It is drawn with Unicode's block elements, eight heights to a row, or in plain ASCII ('.' half
// a row, '#' a whole one) where the terminal's locale is not UTF-8. Every character of the chart
// takes one column.
class TurnChart {
 public:
  TurnChart() = default;
  explicit TurnChart(std::span<const TurnFigures> turns) : turns(turns) {}

  std::span<const TurnFigures> recorded() const { return turns; }

  // How many turns a chart `width` columns wide shows side by side, a column each.
  std::size_t room(int width) const;
  // The chart in exactly `height` lines, none wider than `width` columns and none ending in a
  // space: the turns from the `first` on (an index into the records), as many as there is room
  // for, with the turn `picked` (another index) marked. A first or a pick past the last turn
  // counts as the last.
  std::vector<std::string> lines(int width, int height, bool utf8, std::size_t first,
                                 std::size_t picked) const;

 private:
  // The widest number of the chart, the width of its labels.
  std::size_t label_width() const;

  std::span<const TurnFigures> turns;
};
