#pragma once

// What the next turn will bring to a city as it stands: the revenue, and the growth of all
// homes before it is limited to keep populations at 0 or more. A header of its own, so that a
// unit that only shows the figures need not see the whole city.
struct CityOutlook {
  int revenue;
  int population_growth;
  bool operator==(const CityOutlook&) const = default;
};
