#include "GoldMine.h"

#include "BuildingKind.h"
#include "InfoLabels.h"
#include "Saturation.h"

int GoldMine::get_cost() const {
  return BuildingKind::of(GOLD_MINE).price;
}

int GoldMine::get_revenue() const {
  return saturate(2 * population_served());
}

std::string GoldMine::get_short_information() const {
  return describe(GOLD_HEADER, GOLD_1_1);
}

std::string GoldMine::get_long_information() const {
  return get_short_information() + '\n' + GOLD_2_1;
}
