#pragma once

#include "Health.h"

// Raises the city's growth rate by its contribution, divided by one more than its health
// neighbours: a Clinic's, several times over.
// Its numbers and words are its row of KindFacts.
class Hospital final : public Health::Kind<Building::HOSPITAL> {
 public:
  using Kind::Kind;
};

// Compiled once, in Hospital.cpp.
extern template class Health::Kind<Building::HOSPITAL>;
