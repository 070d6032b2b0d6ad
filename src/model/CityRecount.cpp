#include "CityRecount.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CityForecast.h"

namespace {

// The first of the figures whose running value differs from its recount, if any.
std::optional<FigureDrift> first_drift(std::initializer_list<FigureDrift> compared) {
  for (const FigureDrift& figure : compared) {
    if (figure.kept != figure.recounted) {
      return figure;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FigureDrift> CityRecount::drift() const try {
  // Everything is recounted straight from the grid: which kind stands in each cell, and each
  // building's own figures.
  const BuildingArena& buildings = grid.buildings();
  // Every total but the quotas; the homes the quotas count are listed, to be counted below.
  CityTotals::Sums sums;
  std::int64_t served = 0;
  std::int64_t odd_homes = 0;
  std::int64_t homes_beside_health = 0;
  struct Home {
    int pull;
    int population;
    std::int64_t quota;
  };
  std::vector<Home> homes_counted;
  for (std::size_t cell = 0; cell < grid.cells(); ++cell) {
    const Building* building = buildings.at(cell);
    if (building == nullptr) {
      continue;
    }
    const BuildingKind& kind = *buildings.kind_at(cell);
    const Coordinates at = grid.coordinates_of(cell);
    int health = 0;
    int homes = 0;
    int gold_mines = 0;
    int mine_factor = 0;
    grid.for_each_cell_around(at, [&](std::size_t next) {
      if (const BuildingKind* beside = buildings.kind_at(next)) {
        health += beside->category == Building::HEALTH ? 1 : 0;
        homes += beside->category == Building::RESIDENTIAL ? 1 : 0;
        gold_mines += beside->type == Building::GOLD_MINE ? 1 : 0;
        mine_factor += beside->mine_factor();
      }
    });
    const std::pair<int, int> counted[] = {
        {building->number_neighboring_health_buildings(), health},
        {building->number_neighboring_residential_buildings(), homes},
        {building->number_neighboring_gold_mines(), gold_mines}};
    for (const auto& [kept, fresh] : counted) {
      if (kept != fresh) {
        std::ostringstream named;
        named << "the neighbours counted by the building at " << at;
        return FigureDrift{named.str(), kept, fresh};
      }
    }
    const int population = building->get_population();
    sums.population += population;
    sums.population_growth_rate += building->get_population_growth_rate_contribution();
    sums.max_population += building->get_max_population();
    sums.of_kind[kind.type] += 1;
    if (kind.category == Building::RESIDENTIAL) {
      homes_beside_health += health > 0 ? 1 : 0;
      const std::int64_t quota = std::int64_t{building->get_max_population()} - population;
      if (!CityTotals::is_counted_home(population, quota)) {
        odd_homes += 1;
      } else {
        served += std::int64_t{population} * mine_factor;
        homes_counted.push_back({health - gold_mines, population, quota});
      }
    }
  }
  if (std::optional<FigureDrift> drifted = first_drift({
          {"the population", totals.sums.population, sums.population},
          {"the growth rate", totals.sums.population_growth_rate, sums.population_growth_rate},
          {"the maximum population", totals.sums.max_population, sums.max_population},
          {"what homes give the mines beside them", totals.served, served},
          {"the homes outside what play makes", totals.odd_homes, odd_homes},
          {"the homes beside a health building", totals.homes_beside_health, homes_beside_health},
      })) {
    return drifted;
  }
  for (std::size_t code = 0; code < totals.sums.of_kind.size(); ++code) {
    if (totals.sums.of_kind[code] != sums.of_kind[code]) {
      const BuildingKind* kind = BuildingKind::find(static_cast<int>(code));
      return FigureDrift{"the buildings of kind " + std::string(kind ? kind->name : "none"),
                         totals.sums.of_kind[code], sums.of_kind[code]};
    }
  }
  // The homes counted afresh, in room kept empty from one check to the next: new histograms
  // at every check would cost more than all the rest of it.
  static thread_local HomeQuotas fresh;
  const auto count_in_fresh = [&](int step) {
    for (const Home& home : homes_counted) {
      fresh.note(home.pull, home.population, home.quota, step);
    }
  };
  count_in_fresh(1);
  std::optional<FigureDrift> quotas = totals.quotas.drift_from(fresh);
  count_in_fresh(-1);
  if (quotas) {
    quotas->figure = "the homes' quotas: " + quotas->figure;
    return quotas;
  }
  // The outlook and the next turn, from the running figures where the city reads them so,
  // against the turn's own pass.
  const CityForecast forecast(grid, totals, budget);
  const CityForecast::Summed summed = forecast.summed_next_turn();
  if (const std::optional<CityOutlook> outlook = forecast.running_outlook()) {
    if (std::optional<FigureDrift> drifted = first_drift({
            {"the revenue", outlook->revenue, summed.outlook.revenue},
            {"the population change", outlook->population_growth, summed.outlook.population_growth},
        })) {
      return drifted;
    }
  }
  if (const std::optional<CityNextTurn> next = forecast.running_next_turn()) {
    return first_drift({
        {"the next turn's population change", next->population_change,
         summed.next.population_change},
        {"the next turn's budget change", next->budget_change, summed.next.budget_change},
    });
  }
  return std::nullopt;
} catch (const std::bad_alloc&) {
  return std::nullopt;  // a check that cannot be made changes nothing
}

std::uint64_t CityRecount::fingerprint() const {
  // FNV-1a over 64-bit words, one for each figure a save writes.
  const BuildingArena& buildings = grid.buildings();
  std::uint64_t sum = 0xcbf29ce484222325u;
  const auto add = [&sum](std::uint64_t word) { sum = (sum ^ word) * 0x100000001b3u; };
  add(static_cast<std::uint32_t>(grid.side()));
  add(static_cast<std::uint32_t>(budget));
  add(static_cast<std::uint32_t>(turn));
  for (std::size_t cell = 0; cell < buildings.size(); ++cell) {
    // Only a home has people: the others are not asked.
    const std::uint8_t code = buildings.code_at(cell);
    const std::uint64_t population =
        CityTotals::HOMES[code] ? static_cast<std::uint32_t>(buildings.at(cell)->get_population())
                                : 0;
    add(code | population << 8);
  }
  return sum;
}
