#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Building.h"
#include "City.h"

// A small city set out by hand: a few buildings on an otherwise empty grid, with any populations,
// budget and turn, built as a saved city is loaded.
class SmallCity {
 public:
  // One building of the city; the population counts only for residential kinds.
  struct Placed {
    int x;
    int y;
    Building::Type type;
    int population = 0;
  };

  static std::unique_ptr<City> make(int size, const std::vector<Placed>& placed, int budget = 150,
                                    int turn = 1);
  // The same city as the text of its save file.
  static std::string save_text(int size, const std::vector<Placed>& placed, int budget = 150,
                               int turn = 1);
};

// Short names for tables of placed buildings.
namespace small_city {

inline constexpr Building::Type CLINIC = Building::CLINIC;
inline constexpr Building::Type HOSPITAL = Building::HOSPITAL;
inline constexpr Building::Type SILVER = Building::SILVER_MINE;
inline constexpr Building::Type GOLD = Building::GOLD_MINE;
inline constexpr Building::Type HOUSE = Building::HOUSE;
inline constexpr Building::Type APARTMENT = Building::APARTMENT;

// Every kind, in the order of their codes.
inline constexpr std::array<Building::Type, Building::TYPE_COUNT> ALL_TYPES = [] {
  std::array<Building::Type, Building::TYPE_COUNT> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i] = static_cast<Building::Type>(i + 1);
  }
  return all;
}();

// The figures the status shows, read from the city as it stands: what a trial gives, for the
// city after the action.
inline City::Figures figures_of(const City& city) {
  return {city.get_budget(), city.get_population(), city.get_max_population(),
          city.get_population_growth_rate(), city.get_outlook()};
}

// The cells around the centre (2,2) of a 5 by 5 grid; none of the four touches another, and
// the corners touch none of them.
inline constexpr int L_X = 1, L_Y = 2;  // left
inline constexpr int R_X = 3, R_Y = 2;  // right
inline constexpr int U_X = 2, U_Y = 1;  // above
inline constexpr int D_X = 2, D_Y = 3;  // below

}  // namespace small_city
