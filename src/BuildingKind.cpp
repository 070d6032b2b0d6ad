#include "BuildingKind.h"

#include <new>
#include <type_traits>

#include "Apartment.h"
#include "Clinic.h"
#include "GoldMine.h"
#include "Hospital.h"
#include "House.h"
#include "SilverMine.h"

namespace {

template <typename Kind>
Building& construct_building(void* storage, Building::Place place, int population) {
  static_assert(
      sizeof(Kind) <= BuildingKind::SLOT_SIZE && alignof(Kind) <= BuildingKind::SLOT_ALIGNMENT,
      "a kind of building outgrew the arena's slots: a large city would take more memory");
  if constexpr (std::is_base_of_v<Residential, Kind>) {
    return *::new (storage) Kind(place, population);
  } else {
    return *::new (storage) Kind(place);
  }
}

// The table from the kinds' classes, in the order of their codes: each brings its row.
template <typename... Kinds>
constexpr std::array<BuildingKind, sizeof...(Kinds)> table_of() {
  return {{BuildingKind{Kinds::FACTS, construct_building<Kinds>}...}};
}

}  // namespace

constexpr std::array<BuildingKind, Building::TYPE_COUNT> BuildingKind::ALL =
    table_of<Clinic, Hospital, SilverMine, GoldMine, House, Apartment>();

// A class in its place: the one for code N is the Nth in the list.
static_assert(
    [] {
      for (std::size_t row = 0; row < BuildingKind::ALL.size(); ++row) {
        if (BuildingKind::ALL[row].type != KindFacts::ALL[row].type) {
          return false;
        }
      }
      return true;
    }(),
    "a kind's class is not in the place of its code in the list of BuildingKind::ALL");
