#pragma once

#include <cstdint>
#include <string>

#include "Building.h"

// A building that earns money from the city's population.
class Revenue : public Building {
 public:
  explicit Revenue(const City& city) : Building(city) {}

  Category get_category() const override { return REVENUE; }

 protected:
  // The population a mine earns from: the whole city's, and again its neighbours'.
  std::int64_t population_served() const;
  // The short text: the header, then the revenue under its label.
  std::string describe(const std::string& header, const std::string& revenue_label) const;
};
