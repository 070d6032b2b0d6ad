#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Building.h"
#include "BuildingArena.h"
#include "HomeQuotas.h"
#include "KindFacts.h"

// The city's running totals: the figures that each building's own state and its neighbours
// decide, summed exactly over all buildings, and kept current by every change to the city.
//
// Every change takes out the figures of the buildings it touches and puts them back afterwards,
// so the sums are always current. None of these figures reads a city total, so no change
// ripples further. The outlook follows from them too (CityForecast): a mine earns its factor
// times the city's population and its neighbours' population, so the revenue is the population
// times the sum of the mines' factors, plus each home's population times the factors of the
// mines beside it. The growth of the homes is kept in `quotas`.
//
// Every product of a figure is formed in 64 bits: a loaded home may hold -2^31 people, whose
// removal adds 2^31.
struct CityTotals {
  // Each kind's mine factor by its code, 0 for the codes of no mine, and whether each code is a
  // home's, so that a pass over the city reads them without finding the kind's row.
  static constexpr std::array<int, Building::TYPE_COUNT + 1> MINE_FACTORS = [] {
    std::array<int, Building::TYPE_COUNT + 1> factors{};
    for (const KindFacts& kind : KindFacts::ALL) {
      factors[kind.type] = kind.mine_factor();
    }
    return factors;
  }();
  static constexpr std::array<bool, Building::TYPE_COUNT + 1> HOMES = [] {
    std::array<bool, Building::TYPE_COUNT + 1> homes{};
    for (const KindFacts& kind : KindFacts::ALL) {
      homes[kind.type] = kind.category == Building::RESIDENTIAL;
    }
    return homes;
  }();

  // The sums of each building's own figures.
  struct Sums {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
    std::int64_t max_population = 0;
    // The number of buildings of each kind, by code.
    std::array<std::int64_t, Building::TYPE_COUNT + 1> of_kind{};

    // Inline: a loaded column's sums, kept where no call on a building can reach them, join the
    // totals this way.
    Sums& operator+=(const Sums& more) {
      population += more.population;
      population_growth_rate += more.population_growth_rate;
      max_population += more.max_population;
      for (std::size_t code = 0; code < of_kind.size(); ++code) {
        of_kind[code] += more.of_kind[code];
      }
      return *this;
    }
  };

  Sums sums;
  // The sum over homes of population times the factors of the mines beside it.
  std::int64_t served = 0;
  // Homes whose population or quota lies outside what play makes: none of their figures is in
  // `quotas` or `served`, and while there are any, the outlook is summed building by building.
  std::int64_t odd_homes = 0;
  // Homes with at least one health building beside them, odd ones included.
  std::int64_t homes_beside_health = 0;
  HomeQuotas quotas;

  // Whether a home of this population and quota lies within what play makes, and is counted in
  // `quotas` and `served`.
  static bool is_counted_home(int population, std::int64_t quota) {
    return population >= 0 && population <= HomeQuotas::QUOTA_RANGE && HomeQuotas::counts(quota);
  }
  // The sum of the factors of the mines that the building in an occupied cell holds as
  // neighbours, read from its links.
  static int mine_factor_around(const BuildingArena& buildings, std::size_t cell) {
    int factor = 0;
    for (const std::uint8_t code : buildings.codes_around(cell)) {
      factor += MINE_FACTORS[code];
    }
    return factor;
  }

  // Adds (step 1) or takes out (step -1) the figures of the building in the cell: the sums of
  // its own figures to `into`, which is `sums` but for a column as it loads, the rest here.
  // Inline: a large city counts a million buildings as it loads.
  void count(Sums& into, const BuildingArena& buildings, std::size_t cell, const Building& building,
             int step) {
    const std::uint8_t code = buildings.code_at(cell);
    const int population = building.get_population();
    const int max_population = building.get_max_population();
    into.population += std::int64_t{step} * population;
    into.population_growth_rate +=
        std::int64_t{step} * building.get_population_growth_rate_contribution();
    into.max_population += std::int64_t{step} * max_population;
    into.of_kind[code] += step;
    if (HOMES[code]) {
      count_home(building, population, max_population, mine_factor_around(buildings, cell), step);
    }
  }
  void count(const BuildingArena& buildings, std::size_t cell, const Building& building, int step) {
    count(sums, buildings, cell, building, step);
  }
  // A home with this population and maximum, beside mines of these factors, comes or goes in
  // `homes_beside_health`, `served`, `quotas` and `odd_homes`.
  void count_home(const Building& home, int population, int max_population, int mine_factor,
                  int step) {
    homes_beside_health += home.number_neighboring_health_buildings() > 0 ? step : 0;
    const std::int64_t quota = std::int64_t{max_population} - population;
    if (!is_counted_home(population, quota)) {
      odd_homes += step;
      return;
    }
    served += std::int64_t{step} * population * mine_factor;
    quotas.note(home.number_neighboring_health_buildings() - home.number_neighboring_gold_mines(),
                population, quota, step);
  }

  // The number of homes in the city.
  std::size_t homes() const;
};
