/*
 * Sums up the city's buildings and groups its homes by pull, the health buildings beside a home
 * less the gold mines beside it. count() takes the totals from the city's running sums when it has
 * them, and otherwise recount() visits every cell. growth_at() then works out the growth at a
 * given rate from the grouped homes, without visiting the city again.
 */
#include "CityTally.h"

#include <algorithm>
#include <optional>

#include "BuildingKind.h"
#include "Residential.h"
#include "Saturation.h"

CityTally CityTally::count(const City& city) {
  const std::optional<CityRunningSums> sums = city.running_sums();
  if (!sums) {
    return recount(city);
  }
  CityTally tally;
  tally.revenue_ = sums->revenue;
  tally.growth_rate_ = sums->growth_rate;
  tally.population_ = sums->population;
  // Every home holds from 0 to its maximum: its part of the rate is its people taken away.
  tally.health_ = sums->growth_rate + sums->population;
  tally.beside_health = sums->homes_beside_health;
  // The table is borrowed here, not copied, so the tally must not outlive it; recount() makes one
  // that the tally owns.
  tally.quotas = sums->quotas;
  for (int pull = -PULL_RANGE; pull <= PULL_RANGE; ++pull) {
    // Pulls may be negative, so the index is shifted: if the range were 8, a pull of -3 would land
    // at 5.
    Homes& homes = tally.by_pull[static_cast<std::size_t>(pull + PULL_RANGE)];
    homes.count = tally.quotas->homes(pull);
    homes.with_room = tally.quotas->homes_with_room(pull);
    tally.homes_ += homes.count;
  }
  return tally;
}

CityTally CityTally::recount(const City& city) {
  CityTally tally;
  // Given a value before the loop adds to it through `*`; count() leaves it unset when it uses the
  // running sums.
  tally.population_growth_ = 0;
  tally.counted = std::make_unique<HomeQuotas>();
  tally.quotas = tally.counted.get();
  const int size = city.get_grid_size();
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      const BuildingKind* kind = city.get_kind_at(x, y);
      if (kind == nullptr) {
        continue;
      }
      const Building& building = *city.get_at(x, y);
      tally.growth_rate_ += building.get_population_growth_rate_contribution();
      switch (kind->category) {
        case Building::HEALTH:
          tally.health_ += building.get_population_growth_rate_contribution();
          break;
        case Building::REVENUE:
          tally.revenue_ += building.get_revenue();
          break;
        case Building::RESIDENTIAL: {
          const int population = building.get_population();
          const int health = building.number_neighboring_health_buildings();
          const int pull = health - building.number_neighboring_gold_mines();
          // Widened before subtracting, because a hugely negative population would overflow an
          // int.
          const std::int64_t quota = std::int64_t{building.get_max_population()} - population;
          tally.population_ += population;
          *tally.population_growth_ += building.get_population_growth();
          ++tally.homes_;
          tally.beside_health += health > 0 ? 1 : 0;
          Homes& homes = tally.by_pull[static_cast<std::size_t>(pull + PULL_RANGE)];
          ++homes.count;
          homes.with_room += quota > 0 ? 1 : 0;
          // The table takes only homes whose population and quota are in its range; the others are
          // listed one by one in `odd`, so each home is counted in exactly one place.
          if (population >= 0 && population <= HomeQuotas::QUOTA_RANGE &&
              HomeQuotas::counts(quota)) {
            tally.counted->note(pull, population, quota, 1);
          } else {
            tally.odd.push_back({pull, quota});
          }
          break;
        }
      }
    }
  }
  return tally;
}

std::int64_t CityTally::growth_at(int rate) const {
  // As a home works its growth out: what its pull wants at the rate, held to its quota.
  const auto wanted = [rate](int pull) { return Residential::wanted_growth(pull, rate); };
  std::int64_t growth = quotas->growth(wanted);
  for (const OddHome& home : odd) {
    // A home that wants 5 with a quota of 3 adds 3; one that wants -2 adds -2.
    growth += saturate(std::min(wanted(home.pull), home.quota));
  }
  return growth;
}
