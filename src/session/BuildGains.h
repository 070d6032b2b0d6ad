#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityOutlook.h"
#include "Coordinates.h"

// What a build of one kind would gain the city at an empty cell, exactly as the preview counts
// it (City::figures_after_construct against the outlook as it stands): for a health building or a
// home, the change to the next turn's Population Change; for a mine, the change to the Revenue.
//
// Worked out from the rules' locality rather than by a trial build at every cell. A build
// changes what its own cell and its up to four neighbours give, and a health building changes
// the growth rate too, which every home reads. So a home's or a mine's gain follows from the
// cell's neighbours and the outlook alone; and the cells where a health building would leave the
// same growth rate make one group, for which a single trial build gives what every home of the
// city would grow at that rate: each other cell of the group adds only what it changes around
// itself. Where the outlook sits at a 32-bit limit, so that the sum can no longer be taken
// apart, every cell is tried instead.
//
// The city is tried on and left exactly as it was; nothing else may change it while the gains
// are asked for.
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

  // `now` is the outlook of the city as it stands, as the preview reads it.
  BuildGains(City& city, const CityOutlook& now, const BuildingKind& kind);

  const BuildingKind& kind() const { return kind_; }

  // The gain of a build at an empty cell inside the city, with what stands around it; nothing
  // where the preview leaves the figure out (on a large city whose outlook would take a pass
  // over every building).
  std::optional<std::int64_t> at(const Coordinates& at, const Surroundings& around);
  std::optional<std::int64_t> at(const Coordinates& at) {
    return this->at(at, Surroundings::of(city, at));
  }

 private:
  // The figure a trial build at the cell gives, as the preview reads it; nothing, and every
  // gain unknown from then on, where it is left out.
  std::optional<int> tried(const Coordinates& at);
  std::optional<std::int64_t> tried_gain(const Coordinates& at);
  std::optional<std::int64_t> health_gain(const Coordinates& at, const Surroundings& around);
  std::int64_t home_gain(const Surroundings& around) const;
  std::int64_t mine_gain(const Surroundings& around) const;
  // The gain once the city's figure becomes `figure`, held at a limit as the outlook holds it.
  std::int64_t gain_to(std::int64_t figure) const;

  City& city;
  const BuildingKind& kind_;
  const Measure measure;
  // The figure the gain counts, as it stands, and the growth rate the homes read.
  const int figure_now;
  const int rate;
  // Every cell is tried, since the figures sit at a limit.
  bool by_trial = false;
  // Whether a trial build has told that the preview knows the figure, or that it does not.
  bool known = false;
  bool unknown = false;

  // A health building's groups, by the change it makes to the growth rate (less LOWEST_CHANGE):
  // the growth of every home at the rate it leaves, before the homes beside the cell change it,
  // once a trial has told it; or that the cells of the group are each tried, where that growth
  // sits at a limit.
  struct Group {
    enum class State : std::uint8_t { UNSEEN, KNOWN, TRIED };
    State state = State::UNSEEN;
    std::int64_t growth = 0;
  };
  std::vector<Group> groups;
};
