#pragma once

#include <cstdint>

// What the next turn will bring to a city as it stands, and what it will really do. A header of
// its own, so that a unit that only shows the figures need not see the whole city.

// The revenue, and the growth of all homes before it is limited to keep populations at 0 or
// more.
struct CityOutlook {
  int revenue;
  int population_growth;
  bool operator==(const CityOutlook&) const = default;
};

// The change of the city's population with every home held between 0 and its maximum (an empty
// home beside a Gold Mine loses nobody), and the change of the budget once the revenue is added.
struct CityNextTurn {
  std::int64_t population_change;
  std::int64_t budget_change;
};
