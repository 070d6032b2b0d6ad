#pragma once

#include <cstddef>
#include <optional>

#include "BestCells.h"
#include "Coordinates.h"
#include "ScreenKey.h"

// The list of the best cell of each kind, and the kind picked on it: Up and Down pick, Home and
// End the first and the last kind.
class BestCellsPicker {
 public:
  // The list as found, the first kind picked that has a cell.
  void open(const BestCells::Table& found);
  // The keys that pick a kind; false for any other key.
  bool press(const ScreenKey& key);

  const BestCells::Table& table() const { return found_; }
  std::size_t pick() const { return pick_; }
  // The cell of the kind picked, if it has one.
  std::optional<Coordinates> cell() const;

 private:
  BestCells::Table found_{};
  std::size_t pick_ = 0;
};
