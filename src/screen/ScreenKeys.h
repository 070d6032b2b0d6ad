#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ScreenKey.h"

struct BuildingKind;

// The keys of the map, one row each: what the key does, its word on the hint line and its line
// in the help. The game dispatches on these rows, and the hints and the help are drawn from
// them, so a new key is one row and neither can forget it. The kinds' own letters build, and
// live with the kinds (BuildingKind::ALL).
class ScreenKeys {
 public:
  enum class Action {
    DEMOLISH,
    NEXT_TURN,
    UNDO,
    REDO,
    SAVE,
    INFORMATION,
    OVERLAY,
    BEST_CELLS,
    CHART,
    JUMP,
    HELP,
    QUIT
  };

  struct Command {
    char key;  // in lower case; either case does it
    Action action;
    // The word on the hint line.
    std::string_view hint;
    std::string_view help;
  };

  // In the order of their importance, which is the order of the help and of the hint line: a
  // terminal too narrow for every hint leaves out the last first, but for "? keys" and "q quit",
  // which a newcomer needs most and which always stay. The compiler counts them: a new key is its
  // row alone.
  static constexpr auto COMMANDS = std::to_array<Command>({
      {'d', Action::DEMOLISH, "demolish", "demolish the building under the cursor"},
      {'n', Action::NEXT_TURN, "next turn", "play the next turn"},
      {'w', Action::SAVE, "save", "save: Enter accepts the name, Esc cancels"},
      {'u', Action::UNDO, "undo", "undo the last build, demolition or turn"},
      {'r', Action::REDO, "redo", "redo what was undone"},
      {'l', Action::INFORMATION, "info", "show or hide the long information"},
      {'o', Action::OVERLAY, "overlay",
       "show the next overlay on the map, each with its legend in the panel: what a build of "
       "each kind would give on each empty cell, how full each home is, what each mine earns; "
       "after the last, the map alone"},
      {'b', Action::BEST_CELLS, "best cells",
       "list the cell of each kind in the whole city where a build would give the most, with "
       "what it gives and its price: Up and Down pick one, Enter jumps there, any other key "
       "goes back"},
      {'t', Action::CHART, "chart",
       "show the chart of the city's turns since it began: Left, Right, Home and End pick a "
       "turn, any other key goes back"},
      {'j', Action::JUMP, "jump", "jump to a cell, given as x y"},
      {'?', Action::HELP, "keys", "show the help: the keys, the buildings and how a city grows"},
      {'q', Action::QUIT, "quit", "quit; a changed city is offered a save first"},
  });

  // A move of the cursor by a fixed number of cells.
  struct Move {
    ScreenKey::Code code;
    int dx;
    int dy;
  };
  static constexpr int FAR = 10;
  static constexpr std::array<Move, 12> MOVES{{
      {ScreenKey::UP, 0, -1},
      {ScreenKey::DOWN, 0, 1},
      {ScreenKey::LEFT, -1, 0},
      {ScreenKey::RIGHT, 1, 0},
      {ScreenKey::UP_FAR, 0, -FAR},
      {ScreenKey::DOWN_FAR, 0, FAR},
      {ScreenKey::LEFT_FAR, -FAR, 0},
      {ScreenKey::RIGHT_FAR, FAR, 0},
      {ScreenKey::UP_LEFT, -1, -1},
      {ScreenKey::UP_RIGHT, 1, -1},
      {ScreenKey::DOWN_LEFT, -1, 1},
      {ScreenKey::DOWN_RIGHT, 1, 1},
  }};

  // The command of a key, in either case; null for none.
  static const Command* command_of(const ScreenKey& key);
  // The kind whose map letter the key is, in either case; null for none.
  static const BuildingKind* kind_of(const ScreenKey& key);
  // The kinds' letters in lower case, in the kinds' order, a space between two: "c h s g e a".
  static std::string building_keys();
  // The move of a key: the arrows and their kin, and the keypad's digits on the map (8 2 4 6 as
  // arrows, 7 9 1 3 as the corners); nothing for any other key.
  static std::optional<Move> move_of(const ScreenKey& key);
  // Lower case of an ASCII letter; anything else as it is.
  static constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
};

// Two commands on one key would leave one of them out of reach.
static_assert(
    [] {
      for (std::size_t i = 0; i < ScreenKeys::COMMANDS.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (ScreenKeys::COMMANDS[i].key == ScreenKeys::COMMANDS[j].key) {
            return false;
          }
        }
      }
      return true;
    }(),
    "two commands of the map share a key");
// Keys are looked up in lower case, so a capital here would never be found.
static_assert(
    [] {
      for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
        if (ScreenKeys::lower(command.key) != command.key) {
          return false;
        }
      }
      return true;
    }(),
    "a command's key is written as a capital: write it in lower case, and either case does it");
