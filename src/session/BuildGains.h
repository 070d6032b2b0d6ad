#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityTally.h"
#include "Coordinates.h"

// What a build of one kind would gain the city at an empty cell, exactly as the preview counts
// it (City::figures_after_construct against the outlook as it stands): for a health building or a
// home, the change to the next turn's Population Change; for a mine, the change to the Revenue.
//
// Worked out from the rules' locality rather than by a trial build at every cell. A build
// changes what its own cell and its up to four neighbours give, and a health building changes
// the growth rate too, which every home reads. So a home's or a mine's gain follows from the
// cell's neighbours and the sums behind the outlook (CityTally) alone; and the cells where a
// health building would leave the same growth rate make one group, for which what every home of
// the city would grow at that rate is worked out once: each cell of the group adds only what it
// changes around itself. The sums are taken before they are held at the 32-bit limits, as the
// outlook holds them, so the gain stays exact where the outlook sits at a limit.
//
// One trial build tells whether the preview knows the figure at all; the city is left exactly
// as it was, and nothing else may change it while the gains are asked for.
class BuildGains {
 public:
  // What a kind's gain counts: the people of the next turn, or the revenue.
  enum class Measure { POPULATION_CHANGE, REVENUE };
  static constexpr Measure measure_of(const BuildingKind& kind) {
    return kind.category == Building::REVENUE ? Measure::REVENUE : Measure::POPULATION_CHANGE;
  }

  // What a build at a cell would have beside it: the buildings next to it, in the order the
  // rules visit them (left, right, above, below), the empty cells and the edge left out.
  struct Surroundings {
    std::array<const Building*, Building::NEIGHBOR_SLOTS> buildings{};
    std::array<const BuildingKind*, Building::NEIGHBOR_SLOTS> kinds{};
    std::size_t count = 0;

    static Surroundings of(const City& city, const Coordinates& at);
  };

  // `tally` is the city's as it stands.
  BuildGains(City& city, const CityTally& tally, const BuildingKind& kind);

  const BuildingKind& kind() const { return kind_; }

  // The gain of a build at an empty cell inside the city, with what stands around it; nothing
  // where the preview leaves the figure out (on a large city whose outlook would take a pass
  // over every building).
  std::optional<std::int64_t> at(const Coordinates& at, const Surroundings& around);
  std::optional<std::int64_t> at(const Coordinates& at) {
    return this->at(at, Surroundings::of(city, at));
  }

 private:
  // Whether the preview knows the figure: one trial build tells, the first time it is asked.
  bool knows(const Coordinates& at);
  std::int64_t health_gain(const Surroundings& around);
  std::int64_t home_gain(const Surroundings& around) const;
  std::int64_t mine_gain(const Surroundings& around) const;
  // The gain once the sum behind the city's figure becomes `sum`, held at a limit as the
  // outlook holds it.
  std::int64_t gain_to(std::int64_t sum) const;

  City& city;
  const CityTally& tally;
  const BuildingKind& kind_;
  const Measure measure;
  // The sum behind the figure the gain counts, and the figure as the outlook shows it.
  const std::int64_t sum_now;
  const int figure_now;
  // The growth rate the homes read.
  const int rate;
  bool known = false;
  bool unknown = false;
  // For a health building, by the change it makes to the growth rate (less LOWEST_CHANGE): what
  // every home would grow at the rate it leaves, before the homes beside the cell change it.
  std::vector<std::optional<std::int64_t>> growth_by_change;
};
