#pragma once

#include "Revenue.h"

// Earns the sum of the city's population and its neighbours' population, several times over,
// and holds back the growth of neighbouring homes.
// Its numbers and words are its row of KindFacts.
class GoldMine final : public Revenue::Kind<Building::GOLD_MINE> {
 public:
  using Kind::Kind;
};

// Compiled once, in GoldMine.cpp.
extern template class Revenue::Kind<Building::GOLD_MINE>;
