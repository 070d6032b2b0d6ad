#pragma once

#include "Revenue.h"

// Earns 2 times the sum of the city's population and its neighbours' population.
class GoldMine : public Revenue {
 public:
  explicit GoldMine(const City& city) : Revenue(city) {}

  Type get_type() const override { return GOLD_MINE; }
  int get_cost() const override;
  int get_revenue() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
