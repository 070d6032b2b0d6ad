/*
 * Works out whom a mine serves and writes its texts, the long one being the short one with the
 * rule below.
 */
#include "Revenue.h"

#include <sstream>

#include "City.h"

std::int64_t Revenue::population_served() const {
  // Neighbours count twice, as part of the city and again here: 1000 in the city with 200 beside
  // the mine make 1200.
  return std::int64_t{city().get_population()} + number_neighboring_population();
}

std::string Revenue::short_information(const KindFacts& facts) const {
  const auto& labels = std::get<FigureLabels>(facts.labels);
  std::ostringstream text;
  text << labels.header << '\n' << labels.figure << revenue(facts);
  return text.str();
}

std::string Revenue::long_information(const KindFacts& facts) const {
  return short_information(facts) + '\n' + std::string(facts.rule_text);
}
