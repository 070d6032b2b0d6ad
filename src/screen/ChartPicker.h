#pragma once

#include <cstddef>

#include "ScreenKey.h"

// The turn picked on the chart and the first turn in view: Left, Right, Home and End pick a turn
// among those recorded, and the view follows the pick as little as it must.
class ChartPicker {
 public:
  // The chart of `count` turns, opened on the last.
  void open(std::size_t count);
  // Picks by the key; false for a key that picks nothing, which leaves the chart.
  bool press(const ScreenKey& key, std::size_t count);
  // Scrolls the least that keeps the pick in a view of `shown` turns of the `count` recorded; a
  // view made wider shows as many turns as it can hold.
  void settle(std::size_t shown, std::size_t count);

  // Indices into the chart's records.
  std::size_t pick() const { return picked; }
  std::size_t first() const { return first_shown; }

 private:
  std::size_t picked = 0;
  std::size_t first_shown = 0;
};
