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
Building& construct_building(void* storage, const City& city, int population) {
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

}  // namespace

constexpr std::array<BuildingKind, Building::TYPE_COUNT> BuildingKind::ALL{{
    {B::CLINIC, B::HEALTH, 'C', "Clinic", 50, construct_building<Clinic>},
    {B::HOSPITAL, B::HEALTH, 'H', "Hospital", 500, construct_building<Hospital>},
    {B::SILVER_MINE, B::REVENUE, 'S', "Silver Mine", 50, construct_building<SilverMine>},
    {B::GOLD_MINE, B::REVENUE, 'G', "Gold Mine", 400, construct_building<GoldMine>},
    {B::HOUSE, B::RESIDENTIAL, 'E', "House", 50, construct_building<House>},
    {B::APARTMENT, B::RESIDENTIAL, 'A', "Apartment", 300, construct_building<Apartment>},
}};

// A code is its row's place in the table, counted from 1.
static_assert([] {
  for (std::size_t row = 0; row < BuildingKind::ALL.size(); ++row) {
    if (BuildingKind::ALL[row].type != static_cast<int>(row) + 1) {
      return false;
    }
  }
  return true;
}());
