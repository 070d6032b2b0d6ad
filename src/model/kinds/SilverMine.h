#pragma once

#include "Revenue.h"

// Earns the sum of the city's population and its neighbours' population, once.
// Its numbers and words are its row of KindFacts.
class SilverMine final : public Revenue::Kind<Building::SILVER_MINE> {
 public:
  using Kind::Kind;
};

// Compiled once, in SilverMine.cpp.
extern template class Revenue::Kind<Building::SILVER_MINE>;
