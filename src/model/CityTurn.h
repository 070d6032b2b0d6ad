#pragma once

#include <cstdint>
#include <span>

#include "CityGrid.h"
#include "CityTotals.h"
#include "HomeChanges.h"

// The turn's pass over a city: every building's revenue collected and every home's growth
// worked out from the city as it stood, then the growth applied, with the totals kept current.
class CityTurn {
 public:
  CityTurn(CityGrid& grid, CityTotals& totals) : grid(grid), totals(totals) {}

  // The pass, noting in `changes`, when it is not null, the homes whose population it changed,
  // with what each held before (room for every home taken beforehand). Gives the revenue the
  // buildings earned, for the budget.
  std::int64_t play(HomeChanges* changes);

 private:
  // The growth of one home in a turn, worked out before any home grows.
  struct HomeGrowth {
    std::uint32_t cell;
    int growth;
  };
  static_assert(std::uint64_t{CityGrid::MAX_SIDE} * CityGrid::MAX_SIDE <= UINT32_MAX,
                "a cell of the largest grid does not fit in HomeGrowth::cell");
  // What a turn's growth changes in the totals that the buildings read: kept apart until every
  // building has read them.
  struct TotalsChange {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
  };

  // The growth of one column's homes applied, each noted in `changes` when it is not null.
  void apply_growth(std::span<const HomeGrowth> growth, TotalsChange& change, HomeChanges* changes);

  CityGrid& grid;
  CityTotals& totals;
};
