#pragma once

#include "Health.h"

// Raises the city's growth rate by its contribution, divided by one more than its health
// neighbours.
// Its numbers and words are its row of KindFacts.
class Clinic final : public Health::Kind<Building::CLINIC> {
 public:
  using Kind::Kind;
};

// Compiled once, in Clinic.cpp.
extern template class Health::Kind<Building::CLINIC>;
