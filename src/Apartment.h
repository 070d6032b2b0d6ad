#pragma once

#include "Residential.h"

// Holds up to 250 inhabitants, and 250 more for each residential neighbour.
class Apartment : public Residential {
 public:
  Apartment(const City& city, int population) : Residential(city, population) {}

  Type get_type() const override { return APARTMENT; }
  int get_cost() const override;
  int get_max_population() const override;
  std::string get_long_information() const override;
  std::string get_short_information() const override;
};
