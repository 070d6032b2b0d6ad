#include "GoldMine.h"

#include "BuildingKind.h"
#include "InfoLabels.h"
#include "Saturation.h"

static_assert(quotes_first(GOLD_2_1_TEXT, GoldMine::FACTOR),
              "the information text quotes another number than the rule");

int GoldMine::get_cost() const {
  return BuildingKind::of(GOLD_MINE).price;
}

int GoldMine::get_revenue() const {
  return saturate(FACTOR * population_served());
}

std::string GoldMine::get_short_information() const {
  return describe(GOLD_HEADER, GOLD_1_1);
}

std::string GoldMine::get_long_information() const {
  return get_short_information() + '\n' + GOLD_2_1;
}
