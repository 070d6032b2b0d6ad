/*
 * One pass over the empty cells serves all the kinds: a cell's surroundings are read once, then
 * weighed by each wanted kind's own BuildGains, and the table keeps a running best per kind.
 */
#include "BestCells.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "BuildGains.h"

BestCells::Table BestCells::find(City& city, const CityTally& tally, const Kinds& kinds) {
  return find(city, tally, CityArea::whole(city), kinds);
}

BestCells::Table BestCells::find(City& city, const CityTally& tally, const CityArea& area,
                                 const Kinds& kinds) {
  Table table;
  std::vector<std::unique_ptr<BuildGains>> gains(BuildingKind::ALL.size());
  for (std::size_t k = 0; k < BuildingKind::ALL.size(); ++k) {
    table[k].kind = &BuildingKind::ALL[k];
    table[k].affordable = city.can_construct(BuildingKind::ALL[k].type);
    // A kind not asked for keeps a null entry, so its row tells whether it is affordable but never
    // names a cell.
    if (kinds[k]) {
      gains[k] = std::make_unique<BuildGains>(city, tally, BuildingKind::ALL[k]);
    }
  }
  const CityArea inside = area.inside(city);
  bool alone_seen = false;
  // Column by column, each from its first row: the first of equal gains is the one to keep.
  for (int x = inside.origin.x; x < inside.origin.x + inside.columns; ++x) {
    for (int y = inside.origin.y; y < inside.origin.y + inside.rows; ++y) {
      const Coordinates at{x, y};
      if (!city.is_empty_at(at)) {
        continue;
      }
      const BuildGains::Surroundings around = BuildGains::Surroundings::of(city, at);
      if (around.count == 0) {
        if (alone_seen) {
          continue;
        }
        // One flag does for all kinds, as this cell is weighed for them together below.
        alone_seen = true;
      }
      for (std::size_t k = 0; k < table.size(); ++k) {
        Best& best = table[k];
        if (!gains[k] || best.unknown) {
          continue;
        }
        const std::optional<std::int64_t> gain = gains[k]->at(at, around);
        if (!gain) {
          // BuildGains settles this at its first cell, so later cells would answer the same.
          best.unknown = true;
          best.found.reset();
        } else if (!best.found || *gain > best.found->gain) {
          // The first gain is taken even at zero or below: -2, 5, 5 keeps the second cell.
          best.found = Best::Found{at, *gain};
        }
      }
    }
  }
  return table;
}
