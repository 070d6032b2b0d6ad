#pragma once

#include "Health.h"

// Raises the city's growth rate by its contribution, divided by one more than its health
// neighbours: a Clinic's, several times over.
class Hospital : public Health {
 public:
  static constexpr int CONTRIBUTION = 360;

  explicit Hospital(const City& city) : Health(city) {}

  Type get_type() const override { return HOSPITAL; }
  int get_cost() const override;
  int get_population_growth_rate_contribution() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
