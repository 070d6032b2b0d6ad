#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <type_traits>

#include "Building.h"
#include "KindFacts.h"

class City;

// The table of kinds: each kind's facts, its row of KindFacts, with the class that builds one.
// The construction menu, the prices, the map, the save file and the factory read it.
struct BuildingKind : KindFacts {
  // The room a building of any kind takes, and its alignment: every kind is checked against
  // them at compile time, and a city's arena gives each cell a slot of this size.
  static constexpr std::size_t SLOT_SIZE = Building::SLOT_SIZE;
  static constexpr std::size_t SLOT_ALIGNMENT = Building::SLOT_ALIGNMENT;

  // Makes a building of this kind in `storage`, the slot of an arena at `place`; only
  // residential kinds keep the population.
  Building& (*construct)(void* storage, Building::Place place, int population);

  // Makes a building of the class KIND in `storage`: the maker of a kind's row. Each kind's own
  // unit compiles it for its class (see Clinic.cpp).
  template <typename KIND>
  static Building& make(void* storage, Building::Place place, int population);

  // Every kind, in the order of their codes.
  static const std::array<BuildingKind, Building::TYPE_COUNT> ALL;

  // The kind with this code, or null when the code names none.
  static const BuildingKind* find(int code) {
    return code >= 1 && code <= static_cast<int>(ALL.size())
               ? &ALL[static_cast<std::size_t>(code - 1)]
               : nullptr;
  }
  // The kind of an existing building: its type always names one.
  static const BuildingKind& of(Building::Type type) {
    return ALL[static_cast<std::size_t>(type - 1)];
  }
};

// Not inline: each kind's unit compiles it once, for its class, and the table names it without
// the class's header.
template <typename KIND>
Building& BuildingKind::make(void* storage, Building::Place place, int population) {
  static_assert(
      sizeof(KIND) <= SLOT_SIZE && alignof(KIND) <= SLOT_ALIGNMENT,
      "a kind of building outgrew the arena's slots: a large city would take more memory");
  if constexpr (std::is_constructible_v<KIND, Building::Place, int>) {
    return *::new (storage) KIND(place, population);
  } else {
    return *::new (storage) KIND(place);
  }
}
