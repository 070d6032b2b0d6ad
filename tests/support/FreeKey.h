#pragma once

#include "BuildingKind.h"
#include "ScreenKeys.h"

// A letter that no key of the map takes: neither a command of the key table (ScreenKeys) nor a
// kind's letter (BuildingKind::ALL), in either case. For the tests of the full screen, which link
// it: "a key the game does not know" that no new key or kind takes from them.
inline char free_map_letter() {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const ScreenKey key = ScreenKey::typed(std::string(1, letter));
    if (ScreenKeys::command_of(key) == nullptr && ScreenKeys::kind_of(key) == nullptr) {
      return letter;
    }
  }
  return '\0';
}
