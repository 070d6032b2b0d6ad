#pragma once

#include <span>
#include <string>
#include <vector>

#include "TurnFigures.h"

// The chart of the city's story as plain lines: its population, budget and revenue turn by turn
// since it was founded or loaded in this session, as the session records them (CitySession).
// The story is never saved. A chart is a view of the records it is given, which must outlive it.
//
// The chart has a line for its title, then a band for each figure (its name and latest value,
// then bars, each figure scaled from its own lowest to its own highest value, which label the
// band's bottom and top rows), and the turns along the bottom. It is drawn with Unicode's block
// elements, eight heights to a row, or in plain ASCII ('.' half a row, '#' a whole one) where
// the terminal's locale is not UTF-8. Every character of the chart takes one column.
class TurnChart {
 public:
  TurnChart() = default;
  explicit TurnChart(std::span<const TurnFigures> turns) : turns(turns) {}

  std::span<const TurnFigures> recorded() const { return turns; }

  // The chart in exactly `height` lines, none wider than `width` columns and none ending in a
  // space. A turn takes a column: when there are more turns than columns, the chart shows the
  // latest that fit and its title says so.
  std::vector<std::string> lines(int width, int height, bool utf8) const;

 private:
  std::span<const TurnFigures> turns;
};
