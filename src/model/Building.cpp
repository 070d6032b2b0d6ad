#include "Building.h"

#include <cstdint>
#include <new>

#include "Saturation.h"

// Every kind fits the arena's slot, which the table of kinds checks for each; the part every
// kind shares leaves room in it for a home's population.
static_assert(sizeof(Building) <= Building::SLOT_SIZE &&
                  alignof(Building) <= Building::SLOT_ALIGNMENT,
              "a building outgrew the arena's slot: a large city would take more memory");

const Building::ArenaHeader& Building::arena() const {
  // The arena's header lies `self` slots before this one, in the same block.
  const auto here = reinterpret_cast<std::uintptr_t>(this);
  return *std::launder(
      reinterpret_cast<const ArenaHeader*>(here - std::uintptr_t{self} * SLOT_SIZE));
}

Building* Building::at(Handle handle) const {
  const auto header = reinterpret_cast<std::uintptr_t>(&arena());
  return std::launder(reinterpret_cast<Building*>(header + std::uintptr_t{handle} * SLOT_SIZE));
}

bool Building::register_neighboring_building(Building* other) {
  std::size_t slot = 0;
  while (slot < NEIGHBOR_SLOTS && neighbors[slot] != 0) {
    ++slot;
  }
  // A neighbour's number counts from the slots of its own arena: one of another arena has no
  // number here.
  if (other == nullptr || slot == NEIGHBOR_SLOTS || &other->arena() != &arena()) {
    return false;
  }
  neighbors[slot] = other->self;
  note(slot, other->get_type(), other->get_category(), 1);
  return true;
}

bool Building::deregister_neighboring_building(Building* other) {
  if (other == nullptr || &other->arena() != &arena()) {
    return false;
  }
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if (neighbors[slot] == other->self) {
      neighbors[slot] = 0;
      note(slot, other->get_type(), other->get_category(), -1);
      return true;
    }
  }
  return false;
}

void Building::note(std::size_t slot, Type type, Category category, int step) {
  // Added up rather than branched on: on a large city the kinds come in no order a processor
  // could predict.
  health = static_cast<std::uint32_t>(static_cast<int>(health) + (category == HEALTH) * step);
  gold_mines =
      static_cast<std::uint32_t>(static_cast<int>(gold_mines) + (type == GOLD_MINE) * step);
  const unsigned bit = (category == RESIDENTIAL ? 1u : 0u) << slot;
  residential_slots = step > 0 ? residential_slots | bit : residential_slots & ~bit;
}

int Building::number_neighboring_population() const {
  std::int64_t population = 0;
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    if ((residential_slots >> slot) & 1u) {
      population += at(neighbors[slot])->get_population();
    }
  }
  return saturate(population);
}

std::array<Building*, Building::NEIGHBOR_SLOTS> Building::get_neighboring_buildings() const {
  std::array<Building*, NEIGHBOR_SLOTS> slots{};
  for (std::size_t slot = 0; slot < NEIGHBOR_SLOTS; ++slot) {
    slots[slot] = neighbors[slot] != 0 ? at(neighbors[slot]) : nullptr;
  }
  return slots;
}
