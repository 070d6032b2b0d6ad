#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "City.h"

// The text of a saved city: the grid size, the budget and the turn, each on a line of its own,
// then one line per cell, column by column: 0 for an empty cell, otherwise the code of the
// building's kind, followed for a residential building by a space and its population. A reader
// takes any whitespace between the numbers.
class SaveFile {
 public:
  // Takes each piece of the text in turn; false stops the writing.
  using Sink = std::function<bool(std::string_view piece)>;
  // The text is handed on in pieces of this size, give or take a line.
  static constexpr std::size_t PIECE_SIZE = 1 << 16;

  // Reads a saved city, or says in a few words why the text holds none.
  static City::Loaded read(std::istream& source);
  // Writes the city's text a piece at a time, so that even a large city needs no copy of it
  // whole. False when the sink refused a piece.
  static bool write(const City& city, const Sink& sink);
  // The whole text at once.
  static std::string text(const City& city);
};
