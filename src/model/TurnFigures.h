#pragma once

#include <cstdint>

// The figures of the city as one turn began, as its story records them.
//
// The population and the budget the status showed then, and the revenue that the turn before
// brought (0 for the city as founded or loaded, which no turn of the session led to).
struct TurnFigures {
  int turn;
  std::int64_t population;
  std::int64_t budget;
  std::int64_t revenue;
};
