#pragma once

#include <string>

#include "Building.h"
#include "KindFacts.h"

// A building that raises the city's population growth rate: by its kind's rule number, divided
// by one more than its health neighbours.
class Health : public Building {
 public:
  // A kind of health building: every fact and number of it comes from its row. The kind's own
  // class derives from this and adds nothing.
  template <Type TYPE>
  class Kind;

  explicit Health(Place place) : Building(place) {}

  Category get_category() const override { return HEALTH; }

 protected:
  int contribution(const KindFacts& facts) const {
    return facts.rule_number / (1 + number_neighboring_health_buildings());
  }
  std::string short_information(const KindFacts& facts) const;
  std::string long_information(const KindFacts& facts) const;
};

template <Building::Type TYPE>
class Health::Kind : public Health {
 public:
  static constexpr const KindFacts& FACTS = KindFacts::of(TYPE);
  static constexpr int CONTRIBUTION = FACTS.rule_number;

  explicit Kind(Place place) : Health(place) {}

  Type get_type() const final { return TYPE; }
  int get_cost() const final { return FACTS.price; }
  int get_population_growth_rate_contribution() const final { return contribution(FACTS); }
  std::string get_long_information() const final { return long_information(FACTS); }
  std::string get_short_information() const final { return short_information(FACTS); }
};
