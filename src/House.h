#pragma once

#include "Residential.h"

// Holds up to its capacity of inhabitants, and as many more for each residential neighbour.
class House : public Residential {
 public:
  static constexpr int CAPACITY = 50;

  House(const City& city, int population) : Residential(city, population) {}

  Type get_type() const override { return HOUSE; }
  int get_cost() const override;
  int get_max_population() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
