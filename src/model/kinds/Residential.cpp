/*
 * Works out how a home grows and writes its texts. The growth is what the city's rate and the
 * neighbours call for, bounded by the room left, and increase_population then holds the result
 * between 0 and the maximum. The texts ask the same methods, so the figures shown follow the rules
 * in force.
 */
#include "Residential.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "City.h"
#include "Saturation.h"

// Every home's growth rule quotes the divisor that the growth is worked out with.
static_assert(
    [] {
      for (const KindFacts& kind : KindFacts::ALL) {
        // The test for HomeLabels must come first: std::get on a mine's row would throw, which
        // stops the compile.
        if (std::holds_alternative<HomeLabels>(kind.labels) &&
            !quotes_last(std::get<HomeLabels>(kind.labels).growth_rule,
                         Residential::GROWTH_DIVISOR)) {
          return false;
        }
      }
      return true;
    }(),
    "a home's information text quotes another divisor than its growth");

int Residential::get_population_growth_rate_contribution() const {
  // Widened before the minus, because the lowest int has no positive counterpart in int.
  return saturate(-std::int64_t{population});
}

int Residential::get_population_growth() const {
  // Negative when a loaded home holds more than its maximum: with 70 inhabitants and room for 50
  // the quota is -20, so the growth is at most -20.
  const std::int64_t quota = std::int64_t{get_max_population()} - population;
  const std::int64_t pull = number_neighboring_health_buildings() - number_neighboring_gold_mines();
  const std::int64_t wanted = wanted_growth(pull, city().get_population_growth_rate());
  // With a pull of 2 and a rate of 60 a home wants 12; if its quota is 5, it grows by 5.
  return saturate(std::min(wanted, quota));
}

void Residential::increase_population(int delta) {
  // The cast loses nothing, since the result lies between 0 and a maximum that is itself an int.
  population = static_cast<int>(held_population(population, delta, get_max_population()));
}

std::string Residential::short_information(const KindFacts& facts) const {
  const auto& labels = std::get<HomeLabels>(facts.labels);
  std::ostringstream text;
  text << labels.header << '\n'
       << labels.population << get_population() << '\n'
       << labels.max_population << max_population(facts) << '\n'
       << labels.contribution << get_population_growth_rate_contribution() << '\n'
       << labels.growth << get_population_growth();
  return text.str();
}

std::string Residential::long_information(const KindFacts& facts) const {
  const auto& labels = std::get<HomeLabels>(facts.labels);
  const int maximum = max_population(facts);
  const int current = get_population();
  std::ostringstream text;
  text << labels.header << '\n'
       << labels.population << current << '\n'
       << labels.max_population << maximum << '\n'
       << facts.rule_text << '\n'
       << labels.contribution << get_population_growth_rate_contribution() << '\n'
       << labels.contribution_rule << '\n'
       << labels.growth << get_population_growth() << labels.quota_open
       << saturate(std::int64_t{maximum} - current) << labels.quota_close << '\n'
       << labels.growth_rule;
  return text.str();
}
