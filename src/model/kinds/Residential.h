#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "Building.h"
#include "KindFacts.h"

// A building that holds inhabitants: up to its kind's rule number, and as many more for each
// residential neighbour.
//
// Its population grows each turn with the city's growth rate, pushed up by neighbouring health
// buildings and down by neighbouring gold mines, within the quota left by its maximum.
class Residential : public Building {
 public:
  // A kind of home: every fact and number of it comes from its row. The kind's own class
  // derives from this and adds nothing.
  template <Type TYPE>
  class Kind;

  // The growth a home wants is the growth rate times its pull, divided by this.
  static constexpr int GROWTH_DIVISOR = 10;

  // The growth a home of this pull (neighbouring health buildings minus neighbouring gold mines)
  // wants at the city's growth rate, before its quota bounds it. The product comes first and the
  // division truncates toward zero.
  static constexpr std::int64_t wanted_growth(std::int64_t pull, std::int64_t rate) {
    return pull * rate / GROWTH_DIVISOR;
  }

  // The population a home has once it grows by `delta`: held at its maximum above and at 0
  // below, whatever it held before.
  static constexpr std::int64_t held_population(std::int64_t population, std::int64_t delta,
                                                std::int64_t max_population) {
    return std::max<std::int64_t>(std::min(population + delta, max_population), 0);
  }

  Residential(Place place, int population) : Building(place), population(population) {}

  Category get_category() const override { return RESIDENTIAL; }
  int get_population() const override { return population; }
  int get_population_growth_rate_contribution() const override;
  int get_population_growth() const override;
  void increase_population(int delta) override;

 protected:
  int max_population(const KindFacts& facts) const {
    return facts.rule_number * (1 + number_neighboring_residential_buildings());
  }
  std::string short_information(const KindFacts& facts) const;
  std::string long_information(const KindFacts& facts) const;

 private:
  // Taken as given: a loaded city may hold populations above the maximum or below zero until
  // their building's next turn. It fills the room the shared part of a building leaves at its
  // end, so that a home takes no more than any other building.
  int population;
};

template <Building::Type TYPE>
class Residential::Kind : public Residential {
 public:
  static constexpr const KindFacts& FACTS = KindFacts::of(TYPE);
  static constexpr int CAPACITY = FACTS.rule_number;

  Kind(Place place, int population) : Residential(place, population) {}

  Type get_type() const final { return TYPE; }
  int get_cost() const final { return FACTS.price; }
  int get_max_population() const final { return max_population(FACTS); }
  std::string get_long_information() const final { return long_information(FACTS); }
  std::string get_short_information() const final { return short_information(FACTS); }
};
