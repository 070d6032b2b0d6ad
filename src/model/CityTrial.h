#pragma once

#include "BuildingKind.h"
#include "City.h"

// An action tried on a city and taken back: what the figures would be after a build or a
// demolition, for a front end that shows them before the player acts.
//
// The city makes the change by its own rules, reads its figures and takes the change back by
// its exact inverse: every building, every running figure and every byte a save writes are as
// they were. Neither needs memory, since the arena keeps a slot for every cell. No history sees
// the trial, and no check runs for it: the recount after the city's next real action judges
// what it left. The outlook is read as after an action, except that on a city of more than
// City::CHECKED_CELLS cells whose running figures cannot give it, it is left unknown: a trial
// never visits every building of a large city.
class CityTrial {
 public:
  explicit CityTrial(City& city) : city(city) {}

  // A build needs an empty cell inside the city; it is tried even where the budget cannot pay
  // for it, and the budget it gives may then be below 0.
  City::Figures figures_after_construct(const BuildingKind& kind, const Coordinates& at);
  // A demolition needs a building.
  City::Figures figures_after_demolish(const Coordinates& at);

 private:
  // The figures as a trial reads them, the budget as it stands.
  City::Figures tried_figures() const;

  City& city;
};
