#pragma once

#include <cstdint>

#include "CityGenerator.h"

// The city the benchmarks measure: every cell built, a random mix of all six kinds, each home
// holding a random population up to its maximum.
inline CityGenerator::Options full_city(int grid_size) {
  CityGenerator::Options options;
  options.grid_size = grid_size;
  options.seed = 20240601;
  options.empty_percent = 0;
  options.populations_up_to_maximum = true;
  options.budget = 1000000;
  options.turn = 1;
  return options;
}
