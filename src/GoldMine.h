#pragma once

#include "Revenue.h"

// Earns the sum of the city's population and its neighbours' population, several times over,
// and holds back the growth of neighbouring homes.
class GoldMine : public Revenue {
 public:
  static constexpr int FACTOR = 2;

  explicit GoldMine(const City& city) : Revenue(city) {}

  Type get_type() const override { return GOLD_MINE; }
  int get_cost() const override;
  int get_revenue() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
