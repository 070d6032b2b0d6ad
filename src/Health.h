#pragma once

#include <string>

#include "Building.h"

// A building that raises the city's population growth rate.
class Health : public Building {
 public:
  explicit Health(const City& city) : Building(city) {}

  Category get_category() const override { return HEALTH; }

 protected:
  // The short text: the header, then the contribution under its label.
  std::string describe(const std::string& header, const std::string& contribution_label) const;
};
