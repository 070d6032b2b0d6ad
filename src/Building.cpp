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
  slot_marks[static_cast<std::size_t>(free_slot - neighboring_buildings.begin())] = mark_of(other);
  return true;
}

bool Building::deregister_neighboring_building(Building* other) {
  auto slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), other);
  if (other == nullptr || slot == neighboring_buildings.end()) {
    return false;
  }
  *slot = nullptr;
  slot_marks[static_cast<std::size_t>(slot - neighboring_buildings.begin())] = 0;
  return true;
}

std::uint8_t Building::mark_of(const Building* neighbor) {
  if (neighbor == nullptr) {
    return 0;
  }
  const int gold = neighbor->get_type() == GOLD_MINE ? GOLD_MINE_MARK : 0;
  return static_cast<std::uint8_t>(neighbor->get_category() + 1 + gold);
}

int Building::count_marked(Category category) const {
  return static_cast<int>(
      std::count_if(slot_marks.begin(), slot_marks.end(),
                    [&](std::uint8_t mark) { return (mark & ~GOLD_MINE_MARK) == category + 1; }));
}

int Building::number_neighboring_health_buildings() const {
  return count_marked(HEALTH);
}

int Building::number_neighboring_residential_buildings() const {
  return count_marked(RESIDENTIAL);
}

int Building::number_neighboring_gold_mines() const {
  return static_cast<int>(
      std::count_if(slot_marks.begin(), slot_marks.end(),
                    [](std::uint8_t mark) { return (mark & GOLD_MINE_MARK) != 0; }));
}

int Building::number_neighboring_population() const {
  // Only residential buildings hold inhabitants (every other kind answers 0), so only their
  // slots are asked.
  std::int64_t population = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if ((slot_marks[slot] & ~GOLD_MINE_MARK) == RESIDENTIAL + 1) {
      population += neighboring_buildings[slot]->get_population();
    }
  }
  return saturate(population);
}
