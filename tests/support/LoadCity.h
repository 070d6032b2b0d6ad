#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "City.h"
#include "SmallCity.h"

// For tests only: a small city set out by hand and loaded. A text the loader refuses fails the
// test that asked for it and gives null.
inline std::unique_ptr<City> load_city(int size, const std::vector<SmallCity::Placed>& placed,
                                       int budget = 150, int turn = 1) {
  City::Loaded loaded = SmallCity::load(size, placed, budget, turn);
  EXPECT_NE(loaded.city, nullptr) << loaded.error;
  return std::move(loaded.city);
}
