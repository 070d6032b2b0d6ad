#include "Hospital.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

int Hospital::get_cost() const {
  return BuildingKind::of(HOSPITAL).price;
}

int Hospital::get_population_growth_rate_contribution() const {
  return 360 / (1 + number_neighboring_health_buildings());
}

std::string Hospital::get_short_information() const {
  return describe(HOSPITAL_HEADER, HOSPITAL_1_1);
}

std::string Hospital::get_long_information() const {
  return get_short_information() + '\n' + HOSPITAL_2_1;
}
