/*
 * Turns the table of best cells into text, a line for each entry in the table's order. An entry's
 * flags choose its wording, and the price and the budget mark are written in every case.
 */
#include "BestCellsList.h"

#include <cstdint>

#include "BuildGains.h"
#include "CityView.h"

namespace {

constexpr char lower(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

}  // namespace

std::vector<std::string> BestCellsList::lines(const BestCells::Table& best) {
  std::vector<std::string> lines;
  for (const BestCells::Best& kind : best) {
    std::string line = std::string(1, lower(kind.kind->map_letter)) + " " +
                       std::string(kind.kind->name) + " " + CityView::money(kind.kind->price);
    // Tested before the cell, so that a kind left out is not reported as having no empty cell.
    if (kind.unknown) {
      line += ": left out, it would take a pass over every building";
    } else if (!kind.found) {
      line += ": " + std::string(NO_EMPTY_CELL);
    } else {
      const bool revenue = BuildGains::measure_of(*kind.kind) == BuildGains::Measure::REVENUE;
      line += " at " + CityView::position_of(kind.found->at) + ": " +
              CityView::signed_figure(kind.found->gain) + (revenue ? " revenue" : " people");
    }
    if (!kind.affordable) {
      line += " (budget too low)";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}
