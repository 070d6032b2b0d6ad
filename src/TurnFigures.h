#pragma once

#include <cstdint>

// The figures of the city at the end of one turn, as its story records them.
struct TurnFigures {
  int turn;
  std::int64_t population;
  std::int64_t budget;
  std::int64_t revenue;
};
