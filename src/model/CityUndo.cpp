#include "CityUndo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// A home that a turn changed gets back what it held before; false, with nothing changed, for a
// cell that holds no home or a population no turn noted. Apart from the city, on its parts: a
// turn of a large city gives back a million homes, each read from the parts at hand.
bool restore_home(BuildingArena& buildings, CityTotals& totals, const HomeChanges::Home& changed) {
  const std::size_t cell = changed.cell;
  if (cell >= buildings.size() || !CityTotals::HOMES[buildings.code_at(cell)]) {
    return false;
  }
  Building* home = buildings.at(cell);
  const int population = home->get_population();
  const int contribution = home->get_population_growth_rate_contribution();
  const int max_population = home->get_max_population();
  const std::int64_t restored = changed.before(population, max_population);
  if (restored < std::numeric_limits<int>::min() || restored > std::numeric_limits<int>::max()) {
    return false;  // never noted by a turn: a population is a 32-bit number
  }
  const std::int64_t change = restored - population;
  if (restored >= 0 && restored <= max_population && change >= std::numeric_limits<int>::min() &&
      change <= std::numeric_limits<int>::max()) {
    home->increase_population(static_cast<int>(change));
  } else {
    // A home holds a population beyond its bounds only as it was given: it is made again with
    // it, in the same slot, where its neighbours still find it.
    home = &buildings.remake(cell, static_cast<int>(restored));
  }
  const int factor = CityTotals::mine_factor_around(buildings, cell);
  totals.sums.population += change;
  totals.sums.population_growth_rate +=
      std::int64_t{home->get_population_growth_rate_contribution()} - contribution;
  totals.count_home(*home, population, max_population, factor, -1);
  totals.count_home(*home, static_cast<int>(restored), max_population, factor, 1);
  return true;
}

}  // namespace

bool CityUndo::restore_at(const BuildingKind& kind, const Coordinates& at, int population) {
  if (!city.is_inside(at) || !city.is_empty_at(at)) {
    return false;
  }
  city.place_at(kind, at, population);
  city.checked("restoring a building", at, false);
  return true;
}

bool CityUndo::restore_populations(const HomeChanges& changes) {
  // As a turn applies its growth: the homes come in the turn's order, a few read ahead so that
  // each is fetched while those before it are put back. Homes stand in no regular pattern, so
  // the processor cannot guess where the next one is; the list says it.
  BuildingArena& buildings = city.grid.buildings();
  CityTotals& totals = city.totals;
  constexpr std::size_t AHEAD = 8;
  std::array<HomeChanges::Home, AHEAD> ahead{};
  std::size_t read = 0;
  HomeChanges::Reader reader(changes);
  for (; read < AHEAD; ++read) {
    const std::optional<HomeChanges::Home> next = reader.next();
    if (!next) {
      break;
    }
    ahead[read] = *next;
    buildings.prefetch(next->cell);
  }
  bool all_restored = true;
  for (std::size_t i = 0; i < read; ++i) {
    const HomeChanges::Home home_changed = ahead[i % AHEAD];
    if (const std::optional<HomeChanges::Home> next = reader.next()) {
      ahead[read++ % AHEAD] = *next;
      buildings.prefetch(next->cell);
    }
    all_restored = restore_home(buildings, totals, home_changed) && all_restored;
  }
  city.checked("restoring the homes of a turn", {0, 0}, true);
  return all_restored;
}
