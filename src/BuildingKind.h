#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "Building.h"

class City;

// What the game knows about a kind of building besides its rules, which live in its class: one
// row per kind in a single table, read by the construction menu, the prices, the map, the save
// file and the factory. A new kind is a new class and a new row.
struct BuildingKind {
  Building::Type type;
  Building::Category category;
  char map_letter;
  std::string_view name;
  int price;
  // Makes a building of this kind in `storage`, a slot of a BuildingArena; only residential
  // kinds keep the population.
  Building& (*construct)(void* storage, const City& city, int population);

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
