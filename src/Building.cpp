#include "Building.h"

#include <algorithm>
#include <cstdint>

#include "Saturation.h"

Building::Building(City& city) : city(city) {}

bool Building::register_neighboring_building(Building* other) {
  auto free_slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), nullptr);
  if (other == nullptr || free_slot == neighboring_buildings.end()) {
    return false;
  }
  *free_slot = other;
  neighbor_kinds[static_cast<std::size_t>(free_slot - neighboring_buildings.begin())] =
      NeighborKind{other->get_category(), other->get_type() == GOLD_MINE};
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

template <typename Matches>
int Building::count_neighbors(Matches matches) const {
  int count = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if (neighboring_buildings[slot] != nullptr && matches(neighbor_kinds[slot])) {
      ++count;
    }
  }
  return count;
}

int Building::number_neighboring_health_buildings() const {
  return count_neighbors([](NeighborKind kind) { return kind.category == HEALTH; });
}

int Building::number_neighboring_residential_buildings() const {
  return count_neighbors([](NeighborKind kind) { return kind.category == RESIDENTIAL; });
}

int Building::number_neighboring_gold_mines() const {
  return count_neighbors([](NeighborKind kind) { return kind.is_gold_mine; });
}

int Building::number_neighboring_population() const {
  // Only residential buildings hold inhabitants (every other kind answers 0), so only their
  // slots are asked.
  std::int64_t population = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if (neighboring_buildings[slot] != nullptr && neighbor_kinds[slot].category == RESIDENTIAL) {
      population += neighboring_buildings[slot]->get_population();
    }
  }
  return saturate(population);
}
