#include "Clinic.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

static_assert(quotes_first(CLINIC_2_1_TEXT, Clinic::CONTRIBUTION),
              "the information text quotes another number than the rule");

int Clinic::get_cost() const {
  return BuildingKind::of(CLINIC).price;
}

int Clinic::get_population_growth_rate_contribution() const {
  return CONTRIBUTION / (1 + number_neighboring_health_buildings());
}

std::string Clinic::get_short_information() const {
  return describe(CLINIC_HEADER, CLINIC_1_1);
}

std::string Clinic::get_long_information() const {
  return get_short_information() + '\n' + CLINIC_2_1;
}
