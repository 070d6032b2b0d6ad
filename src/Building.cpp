/*
 * Keeps a building's four neighbour slots and the counts drawn from them in step. Registering and
 * deregistering change one slot and adjust the counts by one, while the bulk fill replaces the
 * counts outright. The population sum then follows the counts' slot mask to visit residential
 * neighbours only. Links are one-sided here, so the caller has to make and break the other
 * building's half.
 */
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
  counts.note(static_cast<std::size_t>(free_slot - neighboring_buildings.begin()),
              other->get_type(), other->get_category(), 1);
  return true;
}

void Building::register_neighboring_buildings(std::span<const Neighbor> neighbors) {
  // Counted apart and stored once: the counts share their bytes with nothing else in flight.
  Counts fresh;
  std::size_t slot = 0;
  // Neighbours past the fourth are dropped. Slots beyond the last one filled keep what they held
  // while the counts are replaced, so filling a building that already has neighbours would leave
  // the two disagreeing.
  for (const Neighbor& neighbor : neighbors.first(std::min(neighbors.size(), NEIGHBOR_SLOTS))) {
    neighboring_buildings[slot] = neighbor.building;
    fresh.note(slot, neighbor.type, neighbor.category, 1);
    ++slot;
  }
  counts = fresh;
}

bool Building::deregister_neighboring_building(Building* other) {
  auto slot = std::find(neighboring_buildings.begin(), neighboring_buildings.end(), other);
  // A search for null stops at the first empty slot, so null is refused before that slot is used.
  if (other == nullptr || slot == neighboring_buildings.end()) {
    return false;
  }
  *slot = nullptr;
  counts.note(static_cast<std::size_t>(slot - neighboring_buildings.begin()), other->get_type(),
              other->get_category(), -1);
  return true;
}

void Building::Counts::note(std::size_t slot, Type type, Category category, int step) {
  // Added up rather than branched on: on a large city the kinds come in no order a processor
  // could predict.
  health = static_cast<std::uint8_t>(health + (category == HEALTH) * step);
  residential = static_cast<std::uint8_t>(residential + (category == RESIDENTIAL) * step);
  gold_mines = static_cast<std::uint8_t>(gold_mines + (type == GOLD_MINE) * step);
  // For a home in slot 2 the bit is 4: arriving sets it, leaving clears it. For other kinds it is
  // 0, which leaves the mask as it was.
  const unsigned bit = (category == RESIDENTIAL ? 1u : 0u) << slot;
  residential_slots =
      static_cast<std::uint8_t>(step > 0 ? residential_slots | bit : residential_slots & ~bit);
}

int Building::number_neighboring_population() const {
  std::int64_t population = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if ((counts.residential_slots >> slot) & 1u) {
      population += neighboring_buildings[slot]->get_population();
    }
  }
  return saturate(population);
}
