#include "House.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

static_assert(quotes_first(HOUSE_3_1_TEXT, House::CAPACITY),
              "the information text quotes another number than the rule");
static_assert(quotes_last(HOUSE_7_1_TEXT, Residential::GROWTH_DIVISOR),
              "the information text quotes another number than the rule");

namespace {

const Residential::Labels LABELS{HOUSE_HEADER, HOUSE_1_1, HOUSE_2_1, HOUSE_3_1, HOUSE_4_1,
                                 HOUSE_5_1,    HOUSE_6_1, HOUSE_6_2, HOUSE_6_3, HOUSE_7_1};

}  // namespace

int House::get_cost() const {
  return BuildingKind::of(HOUSE).price;
}

int House::get_max_population() const {
  return CAPACITY * (1 + number_neighboring_residential_buildings());
}

std::string House::get_short_information() const {
  return describe_short(LABELS);
}

std::string House::get_long_information() const {
  return describe_long(LABELS);
}
