#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Building.h"
#include "City.h"
#include "HomeQuotas.h"
#include "Saturation.h"

// The sums behind a city's outlook before they are held at the 32-bit limits, and its homes
// counted by what decides their growth. With them, what a change of the growth rate, or of a few
// homes, does to the outlook follows exactly even where the outlook itself sits at a limit: a
// large city's Population Change and Revenue often do.
//
// A tally reads them from the city's running figures where it keeps them (City::running_sums),
// in the time a few histograms take, and only otherwise (a home outside what play makes, mines
// at a limit) in one pass over the buildings. It is the city's as it stands: valid until the
// city changes.
class CityTally {
 public:
  static CityTally count(const City& city);
  // Always in a pass over the buildings: the judge of the other way.
  static CityTally recount(const City& city);

  // The totals the outlook and the growth rate are the limited forms of: the growth of every home
  // and the revenue of every mine, each as its building gives it, and every building's part of
  // the growth rate.
  // The first is worked out from the homes' quotas each time it is asked for, where the tally
  // comes from the running totals: only a gain needs it.
  std::int64_t population_growth() const {
    return population_growth_ ? *population_growth_ : growth_at(saturate(growth_rate_));
  }
  std::int64_t revenue() const { return revenue_; }
  std::int64_t growth_rate() const { return growth_rate_; }

  // What every home would grow at the next turn if the growth rate were `rate`, each as it
  // works its growth out, summed.
  std::int64_t growth_at(int rate) const;

  // The homes by their pull (neighbouring health buildings less neighbouring gold mines, from
  // -PULL_RANGE up): how many there are, and how many have room below their maximum.
  static constexpr int PULL_RANGE = static_cast<int>(Building::NEIGHBOR_SLOTS);
  struct Homes {
    std::int64_t count = 0;
    std::int64_t with_room = 0;
  };
  const Homes& homes_of_pull(int pull) const {
    return by_pull[static_cast<std::size_t>(pull + PULL_RANGE)];
  }
  std::int64_t homes() const { return homes_; }
  // Homes with at least one health building beside them, whatever the gold mines.
  std::int64_t homes_beside_health() const { return beside_health; }
  // Everyone's people, and what the health buildings add to the growth rate.
  std::int64_t population() const { return population_; }
  std::int64_t health() const { return health_; }

 private:
  CityTally() = default;

  // Summed in the pass over the buildings; none where the tally comes from the running totals.
  std::optional<std::int64_t> population_growth_;
  std::int64_t revenue_ = 0;
  std::int64_t growth_rate_ = 0;
  std::int64_t population_ = 0;
  std::int64_t health_ = 0;
  std::int64_t homes_ = 0;
  std::int64_t beside_health = 0;
  std::array<Homes, 2 * PULL_RANGE + 1> by_pull{};
  // The homes whose population and quota lie within what play makes, by pull and quota: the
  // city's own, or those counted in the pass (`counted`); the others (from a hand-edited save)
  // one by one.
  std::unique_ptr<HomeQuotas> counted;
  const HomeQuotas* quotas = nullptr;
  struct OddHome {
    int pull;
    std::int64_t quota;
  };
  std::vector<OddHome> odd;
};
