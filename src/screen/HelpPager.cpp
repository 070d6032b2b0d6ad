/*
 * Turns scrolling keys into a first line. press holds it at 0 but lets it run past the end, so
 * settle must follow before top is used.
 */
#include "HelpPager.h"

#include <algorithm>
#include <limits>

bool HelpPager::press(const ScreenKey& key, int page) {
  switch (key.code) {
    case ScreenKey::UP:
      first = std::max(first - 1, 0);
      return true;
    case ScreenKey::DOWN:
      ++first;
      return true;
    case ScreenKey::PAGE_UP:
      first = std::max(first - page, 0);
      return true;
    case ScreenKey::PAGE_DOWN:
      first += page;
      return true;
    case ScreenKey::HOME:
      first = 0;
      return true;
    case ScreenKey::END:
      // As far as it goes: settle holds it to the last page.
      first = std::numeric_limits<int>::max() / 2;
      return true;
    default:
      return false;
  }
}

void HelpPager::settle(int line_count, int room) {
  // 50 lines in a room of 20 stop at 30; a help shorter than its room stays at 0.
  first = std::clamp(first, 0, std::max(line_count - std::max(room, 1), 0));
}
