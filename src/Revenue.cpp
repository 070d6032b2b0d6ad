/*
 * Sums the population that mines earn from and words their revenue.
 */
#include "Revenue.h"

#include <sstream>

#include "City.h"

std::int64_t Revenue::population_served() const {
  // Widened first, so the sum is not computed in int.
  return std::int64_t{city.get_population()} + number_neighboring_population();
}

std::string Revenue::describe(const std::string& header, const std::string& revenue_label) const {
  std::ostringstream text;
  text << header << '\n' << revenue_label << get_revenue();
  return text.str();
}
