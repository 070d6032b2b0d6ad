#pragma once

#include "Residential.h"

// Holds up to its capacity of inhabitants, and as many more for each residential neighbour.
// Its numbers and words are its row of KindFacts.
class House final : public Residential::Kind<Building::HOUSE> {
 public:
  using Kind::Kind;
};

// Compiled once, in House.cpp.
extern template class Residential::Kind<Building::HOUSE>;
