#pragma once

#include <array>
#include <string>
#include <vector>

#include "Building.h"
#include "City.h"

// A small city set out by hand: a few buildings on an otherwise empty grid, written as the text
// of a save file, so that a test can start from any populations, budget and turn.
class SmallCity {
 public:
  // One building of the city; the population counts only for residential kinds.
  struct Placed {
    int x;
    int y;
    Building::Type type;
    int population = 0;
  };

  // The save file: the size, budget and turn lines, then one line a cell, column by column,
  // "0" for every cell where nothing is placed.
  static std::string save_text(int size, const std::vector<Placed>& placed, int budget = 150,
                               int turn = 1);
  // The same city, loaded: a null city and the loader's reason when it refuses the text.
  static City::Loaded load(int size, const std::vector<Placed>& placed, int budget = 150,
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

inline constexpr std::array<Building::Type, 6> ALL_TYPES{CLINIC, HOSPITAL, SILVER,
                                                         GOLD,   HOUSE,    APARTMENT};

// The cells around the centre (2,2) of a 5 by 5 grid; none of the four touches another, and
// the corners touch none of them.
inline constexpr int L_X = 1, L_Y = 2;  // left
inline constexpr int R_X = 3, R_Y = 2;  // right
inline constexpr int U_X = 2, U_Y = 1;  // above
inline constexpr int D_X = 2, D_Y = 3;  // below

}  // namespace small_city
