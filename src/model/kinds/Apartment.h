#pragma once

#include "Residential.h"

// Holds up to its capacity of inhabitants, and as many more for each residential neighbour: a
// House's, several times over.
// Its numbers and words are its row of KindFacts.
class Apartment final : public Residential::Kind<Building::APARTMENT> {
 public:
  using Kind::Kind;
};

// Compiled once, in Apartment.cpp.
extern template class Residential::Kind<Building::APARTMENT>;
