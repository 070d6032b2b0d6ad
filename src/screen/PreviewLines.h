#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ScreenGame;

// The preview under the cell's information: what each action the cell allows would leave the
// city's figures at, as the city itself works them out by trying it. On an empty cell, each kind
// with its letter and price, marked where the budget cannot pay; on a building, its demolition.
// Where every line fits the room whole, each figure that changes shows as "before → after"
// (an ASCII arrow where the terminal does not take UTF-8); elsewhere as its change.
class PreviewLines {
 public:
  // The preview's lines, each at most `room` columns, broken between its figures where it must.
  static std::vector<std::string> of(const ScreenGame& game, std::size_t room);

  // A status line, or a figure, held at a 32-bit limit says so: the figure there is no longer
  // the city's true one.
  static std::string marked_at_limit(const std::string& line);
  // A change as the panel writes it: with its sign.
  static std::string signed_figure(std::int64_t change);
};
