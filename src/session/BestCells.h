#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityTally.h"
#include "Coordinates.h"

// For each kind, the empty cell where a build would gain the city the most: the most people at
// the next turn for a health building or a home, the most revenue for a mine, as the preview
// counts it (BuildGains). Of cells that gain alike, the one of the lowest column, then of the
// lowest row, so that the answer stays the same however often it is asked.
//
// A build's gain depends only on what its cell sees, so cells that see nothing at all gain alike,
// and once the first of them has been weighed, the others need not be: on a sparse city most
// cells are passed over after a look at their four neighbours.
class BestCells {
 public:
  struct Best {
    const BuildingKind* kind = nullptr;
    // The cell and what a build there gains; nothing when no cell is empty, or when the preview
    // leaves the figure out (`unknown`).
    struct Found {
      Coordinates at;
      std::int64_t gain;
    };
    std::optional<Found> found;
    bool unknown = false;
    // Whether the budget pays for the kind.
    bool affordable = false;
  };
  // In the order of BuildingKind::ALL.
  using Table = std::array<Best, Building::TYPE_COUNT>;
  // Which kinds to look for, in the same order.
  using Kinds = std::array<bool, Building::TYPE_COUNT>;
  static constexpr Kinds EVERY_KIND = [] {
    Kinds every{};
    every.fill(true);
    return every;
  }();

  // Over the area's cells inside the city (the whole city by default), for the kinds asked;
  // `tally` is the city's as it stands. The city is tried on and left as it was.
  static Table find(City& city, const CityTally& tally, const Kinds& kinds = EVERY_KIND);
  static Table find(City& city, const CityTally& tally, const CityArea& area,
                    const Kinds& kinds = EVERY_KIND);
};
