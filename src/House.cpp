#include "House.h"

#include "BuildingKind.h"
#include "InfoLabels.h"

namespace {

const Residential::Labels LABELS{HOUSE_HEADER, HOUSE_1_1, HOUSE_2_1, HOUSE_3_1, HOUSE_4_1,
                                 HOUSE_5_1,    HOUSE_6_1, HOUSE_6_2, HOUSE_6_3, HOUSE_7_1};

}  // namespace

int House::get_cost() const {
  return BuildingKind::of(HOUSE).price;
}

int House::get_max_population() const {
  return 50 * (1 + number_neighboring_residential_buildings());
}

std::string House::get_short_information() const {
  return describe_short(LABELS);
}

std::string House::get_long_information() const {
  return describe_long(LABELS);
}
