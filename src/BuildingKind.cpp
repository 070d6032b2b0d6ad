#include "BuildingKind.h"

#include <new>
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
Building& construct(void* storage, const City& city, int population) {
  static_assert(
      sizeof(Kind) <= BuildingArena::SLOT_SIZE && alignof(Kind) <= BuildingArena::SLOT_ALIGNMENT,
      "a kind of building outgrew the arena's slots");
  if constexpr (std::is_base_of_v<Residential, Kind>) {
    return *::new (storage) Kind(city, population);
  } else {
    return *::new (storage) Kind(city);
  }
}

using B = Building;

constexpr std::array<BuildingKind, 6> KINDS{{
    {B::CLINIC, B::HEALTH, 'C', "Clinic", 50, construct<Clinic>},
    {B::HOSPITAL, B::HEALTH, 'H', "Hospital", 500, construct<Hospital>},
    {B::SILVER_MINE, B::REVENUE, 'S', "Silver Mine", 50, construct<SilverMine>},
    {B::GOLD_MINE, B::REVENUE, 'G', "Gold Mine", 400, construct<GoldMine>},
    {B::HOUSE, B::RESIDENTIAL, 'E', "House", 50, construct<House>},
    {B::APARTMENT, B::RESIDENTIAL, 'A', "Apartment", 300, construct<Apartment>},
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
