#pragma once

#include "Revenue.h"

// Earns 1 times the sum of the city's population and its neighbours' population.
class SilverMine : public Revenue {
 public:
  explicit SilverMine(const City& city) : Revenue(city) {}

  Type get_type() const override { return SILVER_MINE; }
  int get_cost() const override;
  int get_revenue() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
