#include "Building.h"

#include <algorithm>
#include <cstdint>

#include "BuildingKind.h"
#include "Saturation.h"

bool Building::register_neighboring_building(Building* other) {
  return other != nullptr &&
         register_neighboring_building(other, BuildingKind::of(other->get_type()));
}

bool Building::register_neighboring_building(Building* other, const BuildingKind& kind) {
  auto free_slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), nullptr);
  if (other == nullptr || free_slot == neighboring_buildings.end()) {
    return false;
  }
  *free_slot = other;
  count_neighbor(static_cast<std::size_t>(free_slot - neighboring_buildings.begin()), kind, 1);
  return true;
}

bool Building::deregister_neighboring_building(Building* other) {
  auto slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), other);
  if (other == nullptr || slot == neighboring_buildings.end()) {
    return false;
  }
  *slot = nullptr;
  count_neighbor(static_cast<std::size_t>(slot - neighboring_buildings.begin()),
                 BuildingKind::of(other->get_type()), -1);
  return true;
}

void Building::count_neighbor(std::size_t slot, const BuildingKind& kind, int step) {
  // Added up rather than branched on: on a large city the kinds come in no order a processor
  // could predict.
  health_neighbors = static_cast<std::uint8_t>(health_neighbors + (kind.category == HEALTH) * step);
  residential_neighbors =
      static_cast<std::uint8_t>(residential_neighbors + (kind.category == RESIDENTIAL) * step);
  gold_mine_neighbors =
      static_cast<std::uint8_t>(gold_mine_neighbors + (kind.type == GOLD_MINE) * step);
  const unsigned bit = (kind.category == RESIDENTIAL ? 1u : 0u) << slot;
  residential_slots =
      static_cast<std::uint8_t>(step > 0 ? residential_slots | bit : residential_slots & ~bit);
}

int Building::number_neighboring_population() const {
  std::int64_t population = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if ((residential_slots >> slot) & 1u) {
      population += neighboring_buildings[slot]->get_population();
    }
  }
  return saturate(population);
}
