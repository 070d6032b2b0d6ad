#pragma once

#include <cstdint>
#include <optional>

#include "CityGrid.h"
#include "CityOutlook.h"
#include "CityTotals.h"

// The sums behind the status's figures before the 32-bit limits hold them, with the homes
// counted by pull and quota and those beside a health building, from the running totals: what a
// front end reads to work out, without a pass over the buildings, what a change would make of
// the figures. The quotas are the city's own, valid until it changes, and give the growth of
// every home at any growth rate.
struct CityRunningSums {
  std::int64_t population;
  std::int64_t growth_rate;
  std::int64_t revenue;
  std::int64_t homes_beside_health;
  const HomeQuotas* quotas;
};

// What the next turn will bring to a city and what it will really do, read from the running
// totals where they tell it.
//
// The totals tell it without visiting a building, except in a city that holds populations far
// outside what play makes, or so large that some mines earn at the 32-bit limit and others
// not, which is read building by building instead.
class CityForecast {
 public:
  // The city's grid, its totals and its budget.
  CityForecast(const CityGrid& grid, const CityTotals& totals, int budget)
      : grid(grid), totals(totals), budget(budget) {}

  CityOutlook outlook() const;
  CityNextTurn next_turn() const;

  // From the running totals alone; nothing where the city must be read building by building.
  std::optional<CityOutlook> running_outlook() const;
  std::optional<CityNextTurn> running_next_turn() const;
  std::optional<CityRunningSums> running_sums() const;
  // Building by building: the outlook in one pass; and the next turn in the turn's own pass,
  // with each home's growth held as the home holds it when it grows, which gives the outlook
  // too.
  CityOutlook summed_outlook() const;
  struct Summed {
    CityOutlook outlook;
    CityNextTurn next;
  };
  Summed summed_next_turn() const;

#ifdef CITY_CHECK_FIGURES
  // The checking builds count the passes over every building that outlook() and next_turn() have
  // made, so that a test can hold an action to the running totals: a pass costs a large city
  // milliseconds. The judge's own passes (CityRecount) are not counted.
  static std::uint64_t summed_passes();
#endif

 private:
  // The revenue from the running totals; nothing when some mines would earn at a limit.
  std::optional<std::int64_t> running_revenue() const;
  // What the next turn does to the population and the budget, given the change of the one and
  // the revenue.
  CityNextTurn next_turn_of(std::int64_t population_change, int revenue) const;
  // Every building's revenue and growth, read from the city as it stands (note_growth(cell,
  // growth) is told each growth), in one pass.
  template <typename Note>
  CityOutlook read_outlook(Note note_growth) const;

  const CityGrid& grid;
  const CityTotals& totals;
  int budget;
};
