#include "BuildingKind.h"

#include <type_traits>

#include "Apartment.h"
#include "BuildingArena.h"
#include "Clinic.h"
#include "GoldMine.h"
#include "Hospital.h"
#include "House.h"
#include "SilverMine.h"

namespace {

template <typename Kind>
Building& make(BuildingArena& arena, std::size_t cell, const City& city, int population) {
  if constexpr (std::is_base_of_v<Residential, Kind>) {
    return arena.make<Kind>(cell, city, population);
  } else {
    return arena.make<Kind>(cell, city);
  }
}

using B = Building;

constexpr std::array<BuildingKind, 6> KINDS{{
    {B::CLINIC, B::HEALTH, 'C', "Clinic", 50, make<Clinic>},
    {B::HOSPITAL, B::HEALTH, 'H', "Hospital", 500, make<Hospital>},
    {B::SILVER_MINE, B::REVENUE, 'S', "Silver Mine", 50, make<SilverMine>},
    {B::GOLD_MINE, B::REVENUE, 'G', "Gold Mine", 400, make<GoldMine>},
    {B::HOUSE, B::RESIDENTIAL, 'E', "House", 50, make<House>},
    {B::APARTMENT, B::RESIDENTIAL, 'A', "Apartment", 300, make<Apartment>},
}};

// A code is its row's place in the table, counted from 1.
constexpr bool codes_in_order() {
  for (std::size_t row = 0; row < KINDS.size(); ++row) {
    if (KINDS[row].type != static_cast<int>(row) + 1) {
      return false;
    }
  }
  return true;
}
static_assert(codes_in_order());

}  // namespace

const std::array<BuildingKind, 6>& BuildingKind::all() {
  return KINDS;
}

const BuildingKind* BuildingKind::find(int code) {
  if (code < 1 || code > static_cast<int>(KINDS.size())) {
    return nullptr;
  }
  return &KINDS[static_cast<std::size_t>(code - 1)];
}
