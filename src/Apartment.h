#pragma once

#include "Residential.h"

// Holds up to its capacity of inhabitants, and as many more for each residential neighbour: a
// House's, several times over.
class Apartment : public Residential {
 public:
  static constexpr int CAPACITY = 250;

  Apartment(const City& city, int population) : Residential(city, population) {}

  Type get_type() const override { return APARTMENT; }
  int get_cost() const override;
  int get_max_population() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
