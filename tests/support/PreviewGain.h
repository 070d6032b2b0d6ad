#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "CitySession.h"

// What the preview of an empty cell says a build of the kind there would gain: the change it
// shows to the Revenue for a mine, to the Population Change for any other kind; nothing where it
// leaves the figure out. What the overlays, the best cells and the advisor must show.
inline std::optional<std::int64_t> previewed_gain(const CitySession::Preview& preview,
                                                  const BuildingKind& kind) {
  const City::Figures& after = preview.built[static_cast<std::size_t>(kind.type - 1)];
  if (!after.outlook || !preview.now.outlook) {
    return std::nullopt;
  }
  if (BuildGains::measure_of(kind) == BuildGains::Measure::REVENUE) {
    return std::int64_t{after.outlook->revenue} - preview.now.outlook->revenue;
  }
  return std::int64_t{after.outlook->population_growth} - preview.now.outlook->population_growth;
}
