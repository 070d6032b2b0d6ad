#pragma once

#include "Health.h"

// Contributes 360 to the city's growth rate, divided by one more than its health neighbours.
class Hospital : public Health {
 public:
  explicit Hospital(const City& city) : Health(city) {}

  Type get_type() const override { return HOSPITAL; }
  int get_cost() const override;
  int get_population_growth_rate_contribution() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
