#pragma once

#include <string>
#include <vector>

#include "BestCells.h"

// The list of the best cell of each kind in the game's words, a line a kind in the order of the
// table: its key and name, its price, the cell and what a build there gains, and a mark where
// the budget cannot pay for it, e.g. "h Hospital $500 at (4,5): +325 people (budget too low)".
class BestCellsList {
 public:
  static std::vector<std::string> lines(const BestCells::Table& best);
  // What the list says of a city with no empty cell at all, and where it looks.
  static constexpr const char* NO_EMPTY_CELL = "no empty cell";
};
