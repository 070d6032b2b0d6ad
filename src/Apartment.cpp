#include "Apartment.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

static_assert(quotes_first(APARTMENT_3_1_TEXT, Apartment::CAPACITY),
              "the information text quotes another number than the rule");
static_assert(quotes_last(APARTMENT_7_1_TEXT, Residential::GROWTH_DIVISOR),
              "the information text quotes another number than the rule");

namespace {

const Residential::Labels LABELS{APARTMENT_HEADER, APARTMENT_1_1, APARTMENT_2_1, APARTMENT_3_1,
                                 APARTMENT_4_1,    APARTMENT_5_1, APARTMENT_6_1, APARTMENT_6_2,
                                 APARTMENT_6_3,    APARTMENT_7_1};

}  // namespace

int Apartment::get_cost() const {
  return BuildingKind::of(APARTMENT).price;
}

int Apartment::get_max_population() const {
  return CAPACITY * (1 + number_neighboring_residential_buildings());
}

std::string Apartment::get_short_information() const {
  return describe_short(LABELS);
}

std::string Apartment::get_long_information() const {
  return describe_long(LABELS);
}
