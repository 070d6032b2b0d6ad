#include "CityTurn.h"

#include <array>
#include <cstddef>

std::int64_t CityTurn::play(HomeChanges* changes) {
  // A double buffer a column wide: every building reads the city as it stood before the turn,
  // since a column's homes grow only once the next column, the last whose buildings see them,
  // has been read, and the totals that buildings read take the turn's changes only at the end.
  // Only homes grow, so only their growth is kept, a column at a time: the pass needs no memory
  // of its own.
  const BuildingArena& buildings = grid.buildings();
  const int side = grid.side();
  std::array<std::uint32_t, CityGrid::SORT_ROOM> by_kind;
  std::array<std::array<HomeGrowth, CityGrid::MAX_SIDE>, 2> growth;
  std::array<std::size_t, 2> homes_in{};
  std::int64_t revenue = 0;
  TotalsChange change;
  for (int x = 0; x <= side; ++x) {
    const auto now = static_cast<std::size_t>(x % 2);
    const std::size_t before = 1 - now;
    if (x < side) {
      homes_in[now] = 0;
      grid.for_each_cell_in_column(x, by_kind, [&](std::size_t cell, const BuildingKind& kind) {
        const Building& building = *buildings.at(cell);
        revenue += building.get_revenue();
        growth[now][homes_in[now]] = {static_cast<std::uint32_t>(cell),
                                      building.get_population_growth()};
        homes_in[now] += kind.category == Building::RESIDENTIAL ? 1 : 0;
      });
    }
    if (x > 0) {
      apply_growth(std::span(growth[before]).first(homes_in[before]), change, changes);
    }
  }
  totals.sums.population += change.population;
  totals.sums.population_growth_rate += change.population_growth_rate;
  return revenue;
}

void CityTurn::apply_growth(std::span<const HomeGrowth> growth, TotalsChange& change,
                            HomeChanges* changes) {
  // Growth changes only the figures that follow a home's own population: none that the totals
  // keep reads a neighbour's population, nor does a maximum.
  BuildingArena& buildings = grid.buildings();
  for (const auto& [cell, amount] : growth) {
    Building& home = *buildings.at(cell);
    const int population = home.get_population();
    const int contribution = home.get_population_growth_rate_contribution();
    home.increase_population(amount);
    // Most homes of a grown city are full: theirs is the same figure as before.
    const int grown = home.get_population();
    if (grown == population) {
      continue;
    }
    change.population += std::int64_t{grown} - population;
    change.population_growth_rate +=
        std::int64_t{home.get_population_growth_rate_contribution()} - contribution;
    const int max_population = home.get_max_population();
    const int factor = CityTotals::mine_factor_around(buildings, cell);
    totals.count_home(home, population, max_population, factor, -1);
    totals.count_home(home, grown, max_population, factor, 1);
    if (changes != nullptr) {
      changes->note(cell, population, grown, max_population);
    }
  }
}
