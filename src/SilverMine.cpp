#include "SilverMine.h"

#include "BuildingKind.h"
#include "InfoLabels.h"
#include "Saturation.h"

static_assert(quotes_first(SILVER_2_1_TEXT, SilverMine::FACTOR),
              "the information text quotes another number than the rule");

int SilverMine::get_cost() const {
  return BuildingKind::of(SILVER_MINE).price;
}

int SilverMine::get_revenue() const {
  return saturate(FACTOR * population_served());
}

std::string SilverMine::get_short_information() const {
  return describe(SILVER_HEADER, SILVER_1_1);
}

std::string SilverMine::get_long_information() const {
  return get_short_information() + '\n' + SILVER_2_1;
}
