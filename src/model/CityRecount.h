#pragma once

#include <cstdint>
#include <optional>

#include "CityGrid.h"
#include "CityTotals.h"
#include "FigureCheck.h"

// The judge of a city's running figures, each recounted from its buildings alone; and the city
// as a save keeps it, summed up in one number.
class CityRecount {
 public:
  // The city's grid, its totals, its budget and its turn.
  CityRecount(const CityGrid& grid, const CityTotals& totals, int budget, int turn)
      : grid(grid), totals(totals), budget(budget), turn(turn) {}

  // The first running figure that differs from its recount: the totals, the buildings of each
  // kind, what homes give the mines beside them, the homes' quotas and pulls, each building's
  // count of its neighbours, and the outlook and next turn against the turn's own pass.
  // Nothing when all agree, or when there is no memory for the recount.
  std::optional<FigureDrift> drift() const;
  // The city's size, budget, turn, and every cell's kind and population, summed up: two cities
  // that a save would tell apart almost surely differ in it.
  std::uint64_t fingerprint() const;

 private:
  const CityGrid& grid;
  const CityTotals& totals;
  int budget;
  int turn;
};
