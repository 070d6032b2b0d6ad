/*
 * Moves a pick along a row of records and scrolls the window over them. A key changes only the
 * pick, so settle has to run after press to bring first_shown along.
 */
#include "ChartPicker.h"

#include <algorithm>

void ChartPicker::open(std::size_t count) {
  picked = count > 0 ? count - 1 : 0;
  first_shown = picked;
}

bool ChartPicker::press(const ScreenKey& key, std::size_t count) {
  const std::size_t last = count > 0 ? count - 1 : 0;
  switch (key.code) {
    case ScreenKey::LEFT:
      picked -= picked > 0 ? 1 : 0;
      return true;
    case ScreenKey::RIGHT:
      picked += picked < last ? 1 : 0;
      return true;
    case ScreenKey::HOME:
      picked = 0;
      return true;
    case ScreenKey::END:
      picked = last;
      return true;
    default:
      return false;
  }
}

void ChartPicker::settle(std::size_t shown, std::size_t count) {
  shown = std::max<std::size_t>(shown, 1);
  if (picked < first_shown) {
    first_shown = picked;
  } else if (picked >= first_shown + shown) {
    first_shown = picked - shown + 1;
  }
  // With 10 turns, first_shown 7 and a view widened from 3 to 6, this gives min(7, 4) = 4, so the
  // view ends at the last turn.
  first_shown = std::min(first_shown, count > shown ? count - shown : 0);
}
