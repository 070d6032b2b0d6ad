/*
 * Works out how a home's population changes and words it for display. Growth is computed from the
 * current state without altering it; increase_population applies a change and holds the result
 * between zero and the maximum. Both description methods query the same figures afresh.
 */
#include "Residential.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "City.h"
#include "Saturation.h"

int Residential::get_population_growth_rate_contribution() const {
  // Widened before negating, since the lowest int has no positive counterpart.
  return saturate(-std::int64_t{population});
}

int Residential::get_population_growth() const {
  const std::int64_t quota = std::int64_t{get_max_population()} - population;
  const std::int64_t pull = number_neighboring_health_buildings() - number_neighboring_gold_mines();
  // The product comes first and the division truncates toward zero.
  const std::int64_t wanted = pull * city.get_population_growth_rate() / GROWTH_DIVISOR;
  // The quota is negative when the home is overfull, so it shrinks: 130 inhabitants with room for
  // 100 give at most -30. Losses are not bounded by the population here; increase_population does
  // that.
  return saturate(std::min(wanted, quota));
}

void Residential::increase_population(int delta) {
  const std::int64_t max_population = get_max_population();
  // Added in 64 bits, so a large delta cannot overflow before the limits apply.
  std::int64_t grown = std::int64_t{population} + delta;
  if (grown > max_population) {
    grown = max_population;
  }
  if (grown < 0) {
    grown = 0;
  }
  population = static_cast<int>(grown);
}

std::string Residential::describe_short(const Labels& labels) const {
  std::ostringstream text;
  text << labels.header << '\n'
       << labels.population << get_population() << '\n'
       << labels.max_population << get_max_population() << '\n'
       << labels.contribution << get_population_growth_rate_contribution() << '\n'
       << labels.growth << get_population_growth();
  return text.str();
}

std::string Residential::describe_long(const Labels& labels) const {
  const int max_population = get_max_population();
  const int current = get_population();
  std::ostringstream text;
  text << labels.header << '\n'
       << labels.population << current << '\n'
       << labels.max_population << max_population << '\n'
       << labels.max_population_rule << '\n'
       << labels.contribution << get_population_growth_rate_contribution() << '\n'
       << labels.contribution_rule << '\n'
       << labels.growth << get_population_growth() << labels.quota_open
       << saturate(std::int64_t{max_population} - current) << labels.quota_close << '\n'
       << labels.growth_rule;
  return text.str();
}
