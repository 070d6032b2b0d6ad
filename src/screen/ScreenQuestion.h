#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Coordinates.h"

// The questions the full screen asks on the message line: the words of each, and its answer read
// as what the question asks for.
class ScreenQuestion {
 public:
  enum Kind { GRID_SIZE, LOAD, SAVE, JUMP };

  static std::string prompt(Kind kind);
  // Whether the answer is a file's name.
  static bool names_a_file(Kind kind) { return kind == LOAD || kind == SAVE; }
  // The answer to GRID_SIZE as a whole number, or nothing; whether it is a size a new city may
  // have is the city's to say.
  static std::optional<int> grid_size(std::string_view answer);
  // The answer to JUMP, two whole numbers that spaces or a comma part: a cell, which may lie off
  // the map; nothing for anything else.
  static std::optional<Coordinates> position(std::string_view answer);
};
