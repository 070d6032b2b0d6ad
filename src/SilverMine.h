#pragma once

#include "Revenue.h"

// Earns the sum of the city's population and its neighbours' population, once.
class SilverMine : public Revenue {
 public:
  static constexpr int FACTOR = 1;

  explicit SilverMine(const City& city) : Revenue(city) {}

  Type get_type() const override { return SILVER_MINE; }
  int get_cost() const override;
  int get_revenue() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
