/*
 * Turns a key into what it means on the map: a command, a kind of building to build, or a move of
 * the cursor. Each lookup scans a fixed table and gives null or no value when nothing matches, so
 * a caller can try one after another. The compile-time check keeps command keys and kind letters
 * apart, so the order of those two lookups cannot matter.
 */
#include "ScreenKeys.h"

#include "BuildingKind.h"
#include "KindFacts.h"

// A kind's letter builds in either case: a command on it would never be reached, or would take
// the building's place.
static_assert(
    [] {
      for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
        if (KindFacts::is_kind_key(command.key)) {
          return false;
        }
      }
      return true;
    }(),
    "a command of the map takes the key of a kind's letter, which builds that kind");

const ScreenKeys::Command* ScreenKeys::command_of(const ScreenKey& key) {
  if (key.code != ScreenKey::TEXT || key.text.size() != 1) {
    return nullptr;
  }
  for (const Command& command : COMMANDS) {
    // Only the typed character is lowered, so a key in COMMANDS must be in lower case to be found.
    if (command.key == lower(key.text[0])) {
      return &command;
    }
  }
  return nullptr;
}

const BuildingKind* ScreenKeys::kind_of(const ScreenKey& key) {
  // The size counts bytes: a character such as é takes two in UTF-8 and matches no kind.
  if (key.code != ScreenKey::TEXT || key.text.size() != 1) {
    return nullptr;
  }
  for (const BuildingKind& kind : BuildingKind::ALL) {
    if (lower(kind.map_letter) == lower(key.text[0])) {
      return &kind;
    }
  }
  return nullptr;
}

std::string ScreenKeys::building_keys() {
  std::string keys;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    if (!keys.empty()) {
      keys += ' ';
    }
    keys += lower(kind.map_letter);
  }
  return keys;
}

std::optional<ScreenKeys::Move> ScreenKeys::move_of(const ScreenKey& key) {
  ScreenKey::Code code = key.code;
  // A keypad digit is first turned into an arrow's code, so 7 becomes UP_LEFT and shares that
  // entry of MOVES; other keys keep their code.
  if (code == ScreenKey::KEYPAD && key.text.size() == 1) {
    // The keypad as the arrows are drawn on it.
    switch (key.text[0]) {
      case '8':
        code = ScreenKey::UP;
        break;
      case '2':
        code = ScreenKey::DOWN;
        break;
      case '4':
        code = ScreenKey::LEFT;
        break;
      case '6':
        code = ScreenKey::RIGHT;
        break;
      case '7':
        code = ScreenKey::UP_LEFT;
        break;
      case '9':
        code = ScreenKey::UP_RIGHT;
        break;
      case '1':
        code = ScreenKey::DOWN_LEFT;
        break;
      case '3':
        code = ScreenKey::DOWN_RIGHT;
        break;
      default:
        return std::nullopt;
    }
  }
  for (const Move& move : MOVES) {
    if (move.code == code) {
      return move;
    }
  }
  return std::nullopt;
}
