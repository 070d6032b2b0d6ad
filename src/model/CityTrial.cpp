#include "CityTrial.h"

#include <cassert>
#include <cstdint>

#include "CityForecast.h"

City::Figures CityTrial::tried_figures() const {
  const CityForecast forecast(city.grid, city.totals, city.budget);
  City::Figures figures{city.get_budget(), city.get_population(), city.get_max_population(),
                        city.get_population_growth_rate(), forecast.running_outlook()};
  if (!figures.outlook && city.grid.cells() <= City::CHECKED_CELLS) {
    figures.outlook = forecast.summed_outlook();
  }
  return figures;
}

City::Figures CityTrial::figures_after_construct(const BuildingKind& kind, const Coordinates& at) {
  assert(city.is_inside(at) && city.is_empty_at(at));
  const Building& tried = city.place_at(kind, at, 0);
  City::Figures after = tried_figures();
  // As construct_at charges it, without the budget ever holding a figure below its limit.
  after.budget = saturate(std::int64_t{city.get_budget()} - tried.get_cost());
  city.remove_at(at);
  return after;
}

City::Figures CityTrial::figures_after_demolish(const Coordinates& at) {
  const Building* there = city.get_at(at);
  assert(there != nullptr);
  const BuildingKind& kind = *city.get_kind_at(at);
  // A home comes back with the population it had, taken as given, as undoing a demolition
  // brings it back.
  const int population = there->get_population();
  city.remove_at(at);
  const City::Figures after = tried_figures();
  city.place_at(kind, at, population);
  return after;
}
