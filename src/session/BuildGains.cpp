#include "BuildGains.h"

#include <algorithm>

#include "CityTrial.h"
#include "KindFacts.h"
#include "Residential.h"
#include "Saturation.h"

namespace {

// The largest part of the growth rate a health building adds: its rule number alone.
constexpr int MOST_HEALTH = [] {
  int most = 0;
  for (const KindFacts& kind : KindFacts::ALL) {
    if (kind.category == Building::HEALTH) {
      most = std::max(most, kind.rule_number);
    }
  }
  return most;
}();
// A health building adds at most its own number to the rate, and takes from each health
// neighbour less than that neighbour's own.
constexpr int LOWEST_CHANGE = -static_cast<int>(Building::NEIGHBOR_SLOTS) * MOST_HEALTH;
constexpr int HIGHEST_CHANGE = MOST_HEALTH;

// A home's growth at a turn, as the home works it out: what its pull wants at the rate, held to
// its quota.
std::int64_t growth_of(std::int64_t pull, int rate, std::int64_t quota) {
  return saturate(std::min(Residential::wanted_growth(pull, rate), quota));
}

std::int64_t pull_of(const Building& home) {
  return std::int64_t{home.number_neighboring_health_buildings()} -
         home.number_neighboring_gold_mines();
}

std::int64_t quota_of(const Building& home) {
  return std::int64_t{home.get_max_population()} - home.get_population();
}

}  // namespace

BuildGains::Surroundings BuildGains::Surroundings::of(const City& city, const Coordinates& at) {
  Surroundings around;
  const Coordinates cells[] = {
      {at.x - 1, at.y}, {at.x + 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}};
  for (const Coordinates& cell : cells) {
    if (const BuildingKind* kind = city.get_kind_at(cell)) {
      around.kinds[around.count] = kind;
      around.buildings[around.count] = city.get_at(cell);
      ++around.count;
    }
  }
  return around;
}

BuildGains::BuildGains(City& city, const CityTally& tally, const BuildingKind& kind)
    : city(city),
      tally(tally),
      kind_(kind),
      measure(measure_of(kind)),
      sum_now(measure == Measure::REVENUE ? tally.revenue() : tally.population_growth()),
      figure_now(saturate(sum_now)),
      rate(saturate(tally.growth_rate())) {}

bool BuildGains::knows(const Coordinates& at) {
  if (!known && !unknown) {
    // The outlook is left out alike for every cell: whether the city can keep it without a
    // pass over every building depends on its homes and on its mines of each kind, and a build
    // changes neither the ones nor, but for its own kind, the others.
    const City::Figures after = CityTrial(city).figures_after_construct(kind_, at);
    known = after.outlook.has_value();
    unknown = !known;
  }
  return known;
}

std::int64_t BuildGains::gain_to(std::int64_t sum) const {
  return std::int64_t{saturate(sum)} - figure_now;
}

std::optional<std::int64_t> BuildGains::at(const Coordinates& at, const Surroundings& around) {
  if (!knows(at)) {
    return std::nullopt;
  }
  switch (kind_.category) {
    case Building::HEALTH:
      return health_gain(around);
    case Building::REVENUE:
      return mine_gain(around);
    case Building::RESIDENTIAL:
      return home_gain(around);
  }
  return std::nullopt;
}

std::int64_t BuildGains::health_gain(const Surroundings& around) {
  // The rate the build leaves: its own part, divided among the health buildings beside it, and
  // each of those giving up some of theirs to it.
  int health_beside = 0;
  for (std::size_t i = 0; i < around.count; ++i) {
    health_beside += around.kinds[i]->category == Building::HEALTH ? 1 : 0;
  }
  int change = kind_.rule_number / (1 + health_beside);
  for (std::size_t i = 0; i < around.count; ++i) {
    if (around.kinds[i]->category == Building::HEALTH) {
      const int number = around.kinds[i]->rule_number;
      const int others = around.buildings[i]->number_neighboring_health_buildings();
      change += number / (2 + others) - number / (1 + others);
    }
  }
  const int new_rate = saturate(tally.growth_rate() + change);
  // Made at the first cell asked about: a city whose area has no empty cell needs none.
  if (growth_by_change.empty()) {
    growth_by_change.resize(static_cast<std::size_t>(HIGHEST_CHANGE - LOWEST_CHANGE + 1));
  }
  std::optional<std::int64_t>& everyone =
      growth_by_change[static_cast<std::size_t>(change - LOWEST_CHANGE)];
  if (!everyone) {
    everyone = tally.growth_at(new_rate);
  }
  // The homes beside the cell gain a health neighbour too.
  std::int64_t beside = 0;
  for (std::size_t i = 0; i < around.count; ++i) {
    if (around.kinds[i]->category == Building::RESIDENTIAL) {
      const Building& home = *around.buildings[i];
      const std::int64_t pull = pull_of(home);
      const std::int64_t quota = quota_of(home);
      beside += growth_of(pull + 1, new_rate, quota) - growth_of(pull, new_rate, quota);
    }
  }
  return gain_to(*everyone + beside);
}

std::int64_t BuildGains::home_gain(const Surroundings& around) const {
  // The new home starts empty, so the rate stays as it is and no mine earns more. It grows by
  // what its pull wants, within its room; each home beside it gains room of its own kind's size.
  int health = 0;
  int gold_mines = 0;
  int homes = 0;
  std::int64_t beside = 0;
  for (std::size_t i = 0; i < around.count; ++i) {
    const BuildingKind& kind = *around.kinds[i];
    health += kind.category == Building::HEALTH ? 1 : 0;
    gold_mines += kind.type == Building::GOLD_MINE ? 1 : 0;
    if (kind.category == Building::RESIDENTIAL) {
      ++homes;
      const Building& home = *around.buildings[i];
      const std::int64_t pull = pull_of(home);
      const std::int64_t quota = quota_of(home);
      beside += growth_of(pull, rate, quota + kind.rule_number) - growth_of(pull, rate, quota);
    }
  }
  const std::int64_t room = std::int64_t{kind_.rule_number} * (1 + homes);
  return gain_to(sum_now + growth_of(health - gold_mines, rate, room) + beside);
}

std::int64_t BuildGains::mine_gain(const Surroundings& around) const {
  // The mine earns from the city's people and its neighbours'; no other mine earns more, since
  // no population changes.
  std::int64_t neighbours = 0;
  for (std::size_t i = 0; i < around.count; ++i) {
    if (around.kinds[i]->category == Building::RESIDENTIAL) {
      neighbours += around.buildings[i]->get_population();
    }
  }
  const std::int64_t served = std::int64_t{city.get_population()} + saturate(neighbours);
  return gain_to(sum_now + saturate(kind_.mine_factor() * served));
}
