#include "Building.h"

#include <algorithm>
#include <cstdint>

#include "Saturation.h"

Building::Building(City& city) : city(city) {}

bool Building::register_neighboring_building(Building* other) {
  auto free_slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), nullptr);
  if (free_slot == neighboring_buildings.end()) {
    return false;
  }
  *free_slot = other;
  return true;
}

bool Building::deregister_neighboring_building(Building* other) {
  auto slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), other);
  if (other == nullptr || slot == neighboring_buildings.end()) {
    return false;
  }
  *slot = nullptr;
  return true;
}

template <typename Predicate>
int Building::count_neighbors(Predicate matches) const {
  return static_cast<int>(std::count_if(
      neighboring_buildings.begin(), neighboring_buildings.end(),
      [&](const Building* neighbor) { return neighbor != nullptr && matches(*neighbor); }));
}

int Building::number_neighboring_health_buildings() const {
  return count_neighbors([](const Building& b) { return b.get_category() == HEALTH; });
}

int Building::number_neighboring_residential_buildings() const {
  return count_neighbors([](const Building& b) { return b.get_category() == RESIDENTIAL; });
}

int Building::number_neighboring_gold_mines() const {
  return count_neighbors([](const Building& b) { return b.get_type() == GOLD_MINE; });
}

int Building::number_neighboring_population() const {
  std::int64_t population = 0;
  for (const Building* neighbor : neighboring_buildings) {
    if (neighbor != nullptr) {
      population += neighbor->get_population();
    }
  }
  return saturate(population);
}
