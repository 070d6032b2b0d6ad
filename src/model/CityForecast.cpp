#include "CityForecast.h"

#include <limits>

#include "Residential.h"
#include "Saturation.h"

#ifdef CITY_CHECK_FIGURES
namespace {
// The passes that outlook() and next_turn() made; the judge's own are not counted.
std::uint64_t passes = 0;
}  // namespace

std::uint64_t CityForecast::summed_passes() {
  return passes;
}
#endif

CityOutlook CityForecast::outlook() const {
  if (const std::optional<CityOutlook> running = running_outlook()) {
    return *running;
  }
#ifdef CITY_CHECK_FIGURES
  ++passes;
#endif
  return summed_outlook();
}

CityNextTurn CityForecast::next_turn() const {
  if (const std::optional<CityNextTurn> running = running_next_turn()) {
    return *running;
  }
#ifdef CITY_CHECK_FIGURES
  ++passes;
#endif
  return summed_next_turn().next;
}

std::optional<CityOutlook> CityForecast::running_outlook() const {
  const std::optional<std::int64_t> revenue = running_revenue();
  if (!revenue) {
    return std::nullopt;
  }
  const int rate = saturate(totals.sums.population_growth_rate);
  const std::int64_t growth =
      totals.quotas.growth([rate](int pull) { return Residential::wanted_growth(pull, rate); });
  return CityOutlook{saturate(*revenue), saturate(growth)};
}

std::optional<CityRunningSums> CityForecast::running_sums() const {
  const std::optional<std::int64_t> revenue = running_revenue();
  if (!revenue) {
    return std::nullopt;
  }
  return CityRunningSums{totals.sums.population, totals.sums.population_growth_rate, *revenue,
                         totals.homes_beside_health, &totals.quotas};
}

std::optional<CityNextTurn> CityForecast::running_next_turn() const {
  const std::optional<std::int64_t> revenue = running_revenue();
  if (!revenue) {
    return std::nullopt;
  }
  const int rate = saturate(totals.sums.population_growth_rate);
  const std::optional<std::int64_t> held = totals.quotas.held_growth(
      [rate](int pull) { return Residential::wanted_growth(pull, rate); });
  if (!held) {
    return std::nullopt;
  }
  return next_turn_of(*held, saturate(*revenue));
}

std::optional<std::int64_t> CityForecast::running_revenue() const {
  if (totals.odd_homes > 0) {
    return std::nullopt;
  }
  // With no odd home, a mine serves its neighbours' population unsaturated, at most
  // NEIGHBOR_SLOTS full homes: it earns at a limit when its factor times the city's population
  // and that reaches it. The sum holds when no mine does, or when every mine of a kind does.
  constexpr std::int64_t MOST_SERVED =
      std::int64_t{HomeQuotas::QUOTA_RANGE} * Building::NEIGHBOR_SLOTS;
  constexpr std::int64_t LIMIT = std::numeric_limits<int>::max();
  const std::int64_t population = saturate(totals.sums.population);
  std::int64_t earned = 0;
  bool every_mine_at_limit = false;
  std::int64_t mines_below_limit = 0;
  for (std::size_t code = 0; code < totals.sums.of_kind.size(); ++code) {
    const std::int64_t factor = CityTotals::MINE_FACTORS[code];
    const std::int64_t mines = totals.sums.of_kind[code];
    if (mines == 0 || factor == 0) {
      continue;
    }
    if (factor * population > LIMIT) {
      earned += mines * LIMIT;
      every_mine_at_limit = true;
    } else if (factor * (population + MOST_SERVED) <= LIMIT) {
      earned += factor * mines * population;
      mines_below_limit += mines;
    } else {
      return std::nullopt;
    }
  }
  // `served` adds up what homes give the mines beside them: of one kind alone, when the others
  // earn at the limit, it cannot be told apart.
  if (every_mine_at_limit && mines_below_limit > 0) {
    return std::nullopt;
  }
  return every_mine_at_limit ? earned : earned + totals.served;
}

CityNextTurn CityForecast::next_turn_of(std::int64_t population_change, int revenue) const {
  const std::int64_t population = totals.sums.population;
  return {std::int64_t{saturate(population + population_change)} - saturate(population),
          std::int64_t{saturate(std::int64_t{budget} + revenue)} - budget};
}

template <typename Note>
CityOutlook CityForecast::read_outlook(Note note_growth) const {
  // One pass for both: nothing changes while the city is read.
  std::int64_t revenue = 0;
  std::int64_t growth = 0;
  grid.for_each_building([&](std::size_t cell, const Building& building) {
    revenue += building.get_revenue();
    const int grown = building.get_population_growth();
    growth += grown;
    note_growth(cell, grown);
  });
  return {saturate(revenue), saturate(growth)};
}

CityOutlook CityForecast::summed_outlook() const {
  return read_outlook([](std::size_t, int) {});
}

CityForecast::Summed CityForecast::summed_next_turn() const {
  const BuildingArena& buildings = grid.buildings();
  std::int64_t population_change = 0;
  const CityOutlook outlook = read_outlook([&](std::size_t cell, int grown) {
    if (CityTotals::HOMES[buildings.code_at(cell)]) {
      const Building& home = *buildings.at(cell);
      const int before = home.get_population();
      population_change +=
          Residential::held_population(before, grown, home.get_max_population()) - before;
    }
  });
  return {outlook, next_turn_of(population_change, outlook.revenue)};
}
