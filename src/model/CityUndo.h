#pragma once

#include "BuildingKind.h"
#include "City.h"
#include "HomeChanges.h"

// Taking a city's actions back: a demolished building, the homes a turn changed, the budget and
// the turn, each put back as it was. Nothing is charged, and the totals stay current.
class CityUndo {
 public:
  explicit CityUndo(City& city) : city(city) {}

  // A building of the kind, with the population (for a home) taken as given, in an empty cell
  // inside the city; false, with nothing changed, when the cell is not one.
  [[nodiscard]] bool restore_at(const BuildingKind& kind, const Coordinates& at, int population);
  // Each home the turn that noted `changes` changed gets back what it held before: the city
  // stands where that turn left it. False when some cell of the list holds no home, or a home
  // that cannot have held what the list says: the list is not that city's, and those homes are
  // left as they are.
  [[nodiscard]] bool restore_populations(const HomeChanges& changes);
  void restore_budget_and_turn(int budget, int turn) {
    city.budget = budget;
    city.turn = turn;
  }

 private:
  City& city;
};
