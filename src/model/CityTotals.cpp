/*
 * Counts homes by summing the running counts of residential kinds, visiting no building.
 */
#include "CityTotals.h"

std::size_t CityTotals::homes() const {
  std::int64_t homes = 0;
  for (std::size_t code = 0; code < sums.of_kind.size(); ++code) {
    homes += HOMES[code] ? sums.of_kind[code] : 0;
  }
  return static_cast<std::size_t>(homes);
}
