#include "Hospital.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

static_assert(quotes_first(HOSPITAL_2_1_TEXT, Hospital::CONTRIBUTION),
              "the information text quotes another number than the rule");

int Hospital::get_cost() const {
  return BuildingKind::of(HOSPITAL).price;
}

int Hospital::get_population_growth_rate_contribution() const {
  return CONTRIBUTION / (1 + number_neighboring_health_buildings());
}

std::string Hospital::get_short_information() const {
  return describe(HOSPITAL_HEADER, HOSPITAL_1_1);
}

std::string Hospital::get_long_information() const {
  return get_short_information() + '\n' + HOSPITAL_2_1;
}
