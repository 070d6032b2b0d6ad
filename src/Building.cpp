#include "Building.h"

#include <algorithm>
#include <cstdint>

#include "Saturation.h"

bool Building::register_neighboring_building(Building* other) {
  auto free_slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), nullptr);
  if (other == nullptr || free_slot == neighboring_buildings.end()) {
    return false;
  }
  *free_slot = other;
  count_neighbor(*other, 1);
  return true;
}

bool Building::deregister_neighboring_building(Building* other) {
  auto slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), other);
  if (other == nullptr || slot == neighboring_buildings.end()) {
    return false;
  }
  *slot = nullptr;
  count_neighbor(*other, -1);
  return true;
}

void Building::count_neighbor(const Building& other, int step) {
  auto add_if = [step](bool counted, std::uint8_t& count) {
    if (counted) {
      count = static_cast<std::uint8_t>(count + step);
    }
  };
  const Category category = other.get_category();
  add_if(category == HEALTH, health_neighbors);
  add_if(category == RESIDENTIAL, residential_neighbors);
  add_if(other.get_type() == GOLD_MINE, gold_mine_neighbors);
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
