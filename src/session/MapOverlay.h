#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityTally.h"

// What an overlay of the map shows, a figure a cell, for the part of the map in view only: so an
// overlay costs what the screen holds, however large the city.
class MapOverlay {
 public:
  // A figure for each cell of the area inside the city, row by row from its top left (the figure
  // of (x, y) at (y - top) * columns + (x - left)); nothing for a cell the overlay says nothing
  // of.
  using Figures = std::vector<std::optional<std::int64_t>>;

  // What a build of the kind would gain at each empty cell, as the preview counts it
  // (BuildGains); `tally` is the city's as it stands. The city is tried on and left as it was.
  static Figures build_gains(City& city, const CityTally& tally, const BuildingKind& kind,
                             const CityArea& area);
  // How full each home is: its population in hundredths of its maximum, truncated.
  static Figures fullness(const City& city, const CityArea& area);
  // What each mine earns at the next turn.
  static Figures earnings(const City& city, const CityArea& area);
};
