#include <gtest/gtest.h>

#include "City.h"

TEST(Placeholder, Builds) {
  EXPECT_EQ(City(10).get_grid_size(), 10);
}
