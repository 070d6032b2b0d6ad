#pragma once

#include <cstdint>
#include <string>

#include "Building.h"
#include "KindFacts.h"
#include "Saturation.h"

// A building that earns money from the city's population: its kind's rule number times the sum
// of the whole city's population and its neighbours'.
class Revenue : public Building {
 public:
  // A kind of mine: every fact and number of it comes from its row. The kind's own class
  // derives from this and adds nothing.
  template <Type TYPE>
  class Kind;

  explicit Revenue(Place place) : Building(place) {}

  Category get_category() const override { return REVENUE; }

 protected:
  int revenue(const KindFacts& facts) const {
    return saturate(facts.mine_factor() * population_served());
  }
  // The population a mine earns from: the whole city's, and again its neighbours'.
  std::int64_t population_served() const;
  std::string short_information(const KindFacts& facts) const;
  std::string long_information(const KindFacts& facts) const;
};

template <Building::Type TYPE>
class Revenue::Kind : public Revenue {
 public:
  static constexpr const KindFacts& FACTS = KindFacts::of(TYPE);
  static constexpr int FACTOR = FACTS.mine_factor();

  explicit Kind(Place place) : Revenue(place) {}

  Type get_type() const final { return TYPE; }
  int get_cost() const final { return FACTS.price; }
  int get_revenue() const final { return revenue(FACTS); }
  std::string get_long_information() const final { return long_information(FACTS); }
  std::string get_short_information() const final { return short_information(FACTS); }
};
