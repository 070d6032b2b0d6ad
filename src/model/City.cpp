/*
 * Applies builds, demolitions and turns to the grid while keeping the running totals in step with
 * it. Builds and demolitions both go through change_at, while a turn's pass works on the grid and
 * totals itself and leaves its revenue to end_turn. Forecasts and recounts come from short-lived
 * helpers made over the same state for each call. All three kinds of change finish in checked.
 */
#include "City.h"

#include <optional>
#include <sstream>

#include "CityForecast.h"
#include "CityRecount.h"
#include "CityTurn.h"

City::City(int grid_size) : City(grid_size, STARTING_BUDGET, FIRST_TURN) {
  checked("founding the city", {0, 0}, true);
}

City::City(int grid_size, int budget, int turn) : grid(grid_size), budget(budget), turn(turn) {}

bool City::can_construct(Building::Type type) const {
  const BuildingKind* kind = BuildingKind::find(type);
  return kind != nullptr && budget >= kind->price;
}

bool City::can_construct(Building::Type type, const Coordinates& at) const {
  // The bounds come first: get_at also gives null outside the grid, so is_empty_at alone would
  // accept such a position.
  return is_inside(at) && is_empty_at(at) && can_construct(type);
}

bool City::construct_at(Building::Type type, const Coordinates& at) {
  if (!can_construct(type, at)) {
    return false;
  }
  const Building& built = place_at(BuildingKind::of(type), at, 0);
  budget -= built.get_cost();
  checked("the construction", at, false);
  return true;
}

bool City::demolish_at(const Coordinates& at) {
  if (grid.at(at) == nullptr) {
    return false;
  }
  remove_at(at);
  checked("the demolition", at, false);
  return true;
}

// Neighbours are recounted too, since their figures may depend on what stands beside them. The
// second pass looks the cell up afresh: a build beside two buildings takes two out and counts
// three in, a demolition the reverse.
template <typename Change>
void City::change_at(const Coordinates& at, Change change) {
  BuildingArena& buildings = grid.buildings();
  auto around = [&](auto visit) {
    if (Building* building = grid.at(at)) {
      visit(grid.cell_of(at), *building);
    }
    grid.for_each_neighbor(at,
                           [&](Building& neighbor, std::size_t cell) { visit(cell, neighbor); });
  };
  around([&](std::size_t cell, const Building& building) {
    totals.count(buildings, cell, building, -1);
  });
  change();
  around([&](std::size_t cell, const Building& building) {
    totals.count(buildings, cell, building, 1);
  });
}

Building& City::place_at(const BuildingKind& kind, const Coordinates& at, int population) {
  Building* placed = nullptr;
  change_at(at, [&] { placed = &grid.place(kind, at, *this, population); });
  return *placed;
}

void City::remove_at(const Coordinates& at) {
  change_at(at, [&] { grid.remove(at); });
}

void City::move_to_next_turn() {
  end_turn(CityTurn(grid, totals).play(nullptr));
}

void City::move_to_next_turn(HomeChanges& changes) {
  changes.clear();
  changes.reserve(totals.homes());
  end_turn(CityTurn(grid, totals).play(&changes));
}

// Revenue is narrowed before the addition, so that the 64-bit sum of two ints cannot overflow.
void City::end_turn(std::int64_t revenue) {
  // The turn counts only once all of it has been applied.
  budget = saturate(std::int64_t{budget} + saturate(revenue));
  turn = saturate(std::int64_t{turn} + 1);
  checked("the turn", {0, 0}, true);
}

// Works out the whole outlook for one figure; get_outlook gives both in one pass.
int City::get_revenue() const {
  return get_outlook().revenue;
}

int City::get_population_growth() const {
  return get_outlook().population_growth;
}

std::optional<CityRunningSums> City::running_sums() const {
  return CityForecast(grid, totals, budget).running_sums();
}

City::Outlook City::get_outlook() const {
  return CityForecast(grid, totals, budget).outlook();
}

City::NextTurn City::get_next_turn() const {
  return CityForecast(grid, totals, budget).next_turn();
}

std::optional<FigureDrift> City::drift() const {
  return CityRecount(grid, totals, budget, turn).drift();
}

std::uint64_t City::fingerprint() const {
  return CityRecount(grid, totals, budget, turn).fingerprint();
}

void City::checked(const char* action, const Coordinates& at, bool whole_city) {
  if constexpr (CHECKS_FIGURES) {
    // Each put-off change adds 40,000 cells: in a city of 90,000 the third one (120,000) runs the
    // check. A whole-city check restarts the count.
    if (!whole_city && grid.cells() > CHECKED_CELLS) {
      unchecked_cells += CHECKED_CELLS;
      if (unchecked_cells < grid.cells()) {
        return;
      }
    }
    unchecked_cells = 0;
    if (const std::optional<FigureDrift> drifted = drift()) {
      std::ostringstream named;
      named << action;
      // Whole-city callers pass {0, 0} only as a filler, so it is not named.
      if (!whole_city) {
        named << " at " << at;
      }
      FigureCheck::fail(named.str(), *drifted);
    }
  }
}
