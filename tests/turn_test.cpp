// The turn advance: the turn counter, the revenue collected from the populations before they
// grow, and the growth of every residential building worked out from one snapshot of the city.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Building.h"
#include "City.h"
#include "SmallCity.h"

namespace {

using Placed = SmallCity::Placed;
using namespace small_city;

TEST(TurnTest, EmptyCityOnlyCountsTheTurn) {
  City city(10);
  city.move_to_next_turn();
  EXPECT_EQ(city.get_turn(), 2);
  EXPECT_EQ(city.get_budget(), 150);
  EXPECT_EQ(city.get_revenue(), 0);
  EXPECT_EQ(city.get_population(), 0);
  EXPECT_EQ(city.get_max_population(), 0);
  EXPECT_EQ(city.get_population_growth(), 0);
  EXPECT_EQ(city.get_population_growth_rate(), 0);
  city.move_to_next_turn();
  EXPECT_EQ(city.get_turn(), 3);
}

TEST(TurnTest, ClinicHouseAndSilverMine) {
  City city(10);
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {1, 1}));
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {1, 2}));
  const Building* house = city.get_at(1, 2);
  EXPECT_EQ(city.get_population_growth_rate(), 60);
  EXPECT_EQ(house->get_population_growth(), 6);

  // Turn 1 -> 2: no one lives here yet, so no revenue; the House grows by 60 / 10.
  city.move_to_next_turn();
  EXPECT_EQ(city.get_turn(), 2);
  EXPECT_EQ(city.get_budget(), 50);
  EXPECT_EQ(house->get_population(), 6);
  EXPECT_EQ(city.get_population_growth_rate(), 54);

  // A Silver Mine next to the House earns 6 (city) + 6 (neighbour).
  ASSERT_TRUE(city.construct_at(Building::SILVER_MINE, {2, 2}));
  EXPECT_EQ(city.get_budget(), 0);
  EXPECT_EQ(city.get_at(2, 2)->get_revenue(), 12);
  EXPECT_EQ(city.get_revenue(), 12);
  // 54 / 10 = 5, quota 44: the mine is no residential neighbour.
  EXPECT_EQ(house->get_population_growth(), 5);

  // Turn 2 -> 3: the 12 is earned from the 6 inhabitants before the House grows to 11 (after
  // the growth it would have been 22).
  city.move_to_next_turn();
  EXPECT_EQ(city.get_turn(), 3);
  EXPECT_EQ(city.get_budget(), 12);
  EXPECT_EQ(house->get_population(), 11);
  EXPECT_EQ(city.get_population_growth_rate(), 49);
  EXPECT_EQ(city.get_revenue(), 22);
}

TEST(TurnTest, RevenueAndGrowthOfAMixedCity) {
  // Clinic(0,0) touches the House(1,0) and the Apartment(0,1); the House touches the Gold
  // Mine(2,0); the Silver Mine(3,3) stands alone.
  const std::unique_ptr<City> city = SmallCity::make(
      4, {{0, 0, CLINIC}, {1, 0, HOUSE, 10}, {2, 0, GOLD}, {0, 1, APARTMENT, 100}, {3, 3, SILVER}});
  ASSERT_NE(city, nullptr);
  // Revenue 2 * (110 + 10) + 110 = 350. R = 60 - 110 = -50: the House does not move
  // ((1 - 1) * R = 0), the Apartment loses 5.
  city->move_to_next_turn();
  EXPECT_EQ(city->get_budget(), 500);
  EXPECT_EQ(city->get_at(1, 0)->get_population(), 10);
  EXPECT_EQ(city->get_at(0, 1)->get_population(), 95);
  // Then P = 105: 2 * (105 + 10) + 105 = 335, R = -45, the Apartment loses 4 next.
  EXPECT_EQ(city->get_revenue(), 335);
  EXPECT_EQ(city->get_population_growth_rate(), -45);
  city->move_to_next_turn();
  EXPECT_EQ(city->get_budget(), 835);
  EXPECT_EQ(city->get_at(0, 1)->get_population(), 91);
}

struct SnapshotCase {
  const char* name;
  std::vector<Placed> buildings;
  City::Coordinates one_clinic_house;
  City::Coordinates two_clinic_house;
};

std::ostream& operator<<(std::ostream& out, const SnapshotCase& c) {
  return out << c.name;
}

class SnapshotTest : public testing::TestWithParam<SnapshotCase> {};

// Three lone Clinics make R = 180. The House beside one Clinic wants 180 / 10 = 18, the House
// beside two wants 2 * 180 / 10 = 36, both read from the city before either grows. Had the
// first House in cell order grown first, the other would have read a rate of 162 or 144 and
// grown by 32 or 14.
TEST_P(SnapshotTest, BothHousesGrowFromTheSameRate) {
  const SnapshotCase& c = GetParam();
  const std::unique_ptr<City> city = SmallCity::make(5, c.buildings);
  ASSERT_NE(city, nullptr);
  ASSERT_EQ(city->get_population_growth_rate(), 180);
  EXPECT_EQ(city->get_population_growth(), 54);
  city->move_to_next_turn();
  EXPECT_EQ(city->get_at(c.one_clinic_house)->get_population(), 18);
  EXPECT_EQ(city->get_at(c.two_clinic_house)->get_population(), 36);
  EXPECT_EQ(city->get_population_growth_rate(), 126);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SnapshotTest,
    testing::Values(
        // The one-Clinic House comes first in cell order.
        SnapshotCase{"OneClinicHouseFirst",
                     {{0, 1, CLINIC}, {1, 1, HOUSE}, {3, 1, HOUSE}, {4, 1, CLINIC}, {3, 0, CLINIC}},
                     {1, 1},
                     {3, 1}},
        // Mirrored left to right: the two-Clinic House comes first.
        SnapshotCase{"TwoClinicHouseFirst",
                     {{4, 1, CLINIC}, {3, 1, HOUSE}, {1, 1, HOUSE}, {0, 1, CLINIC}, {1, 0, CLINIC}},
                     {3, 1},
                     {1, 1}},
        // Transposed: both Houses in one column, the two-Clinic one in the upper row.
        SnapshotCase{"SameColumn",
                     {{1, 4, CLINIC}, {1, 3, HOUSE}, {1, 1, HOUSE}, {1, 0, CLINIC}, {0, 1, CLINIC}},
                     {1, 3},
                     {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoadedHouseCase {
  const char* name;
  int population;        // of the House at (1,1), beside a Clinic at (0,1)
  int other_population;  // of a lone House at (4,4)
  int expected_rate;     // 60 - population - other_population
  int expected_growth;   // the smaller of R / 10 and 50 - population
  int expected_after;
};

std::ostream& operator<<(std::ostream& out, const LoadedHouseCase& c) {
  return out << c.name;
}

class LoadedHouseTest : public testing::TestWithParam<LoadedHouseCase> {};

TEST_P(LoadedHouseTest, NextTurnBringsItWithinItsBounds) {
  const LoadedHouseCase& c = GetParam();
  const std::unique_ptr<City> city = SmallCity::make(
      5, {{1, 1, HOUSE, c.population}, {0, 1, CLINIC}, {4, 4, HOUSE, c.other_population}});
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->get_population_growth_rate(), c.expected_rate);
  EXPECT_EQ(city->get_at(1, 1)->get_population_growth(), c.expected_growth);
  city->move_to_next_turn();
  EXPECT_EQ(city->get_at(1, 1)->get_population(), c.expected_after);
}

INSTANTIATE_TEST_SUITE_P(Populations, LoadedHouseTest,
                         testing::Values(
                             // R = -20: wanted -2, quota -30 wins: 80 - 30 = 50, its maximum.
                             LoadedHouseCase{"OverMaximumDropsToMaximum", 80, 0, -20, -30, 50},
                             // R = -400: wanted -40 is lower than the quota: 80 - 40 = 40.
                             LoadedHouseCase{"OverMaximumDropsFurther", 80, 380, -400, -40, 40},
                             // R = -1000: wanted -100: 80 - 100 stops at 0.
                             LoadedHouseCase{"OverMaximumDropsToZero", 80, 980, -1000, -100, 0},
                             // R = 60 + 20 = 80: wanted 8, quota 70: -20 + 8 stops at 0.
                             LoadedHouseCase{"NegativeComesBackToZero", -20, 0, 80, 8, 0},
                             // R = 60 + 20 + 200 = 280: wanted 28: -20 + 28 = 8.
                             LoadedHouseCase{"NegativeGrowsPastZero", -20, -200, 280, 28, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnTest, NegativePopulationEarnsNegativeRevenue) {
  // P = -30 + 10 = -20; the mine beside the House of -30 earns -20 - 30 = -50.
  const std::unique_ptr<City> city =
      SmallCity::make(5, {{2, 2, SILVER}, {1, 2, HOUSE, -30}, {4, 4, HOUSE, 10}}, 150);
  ASSERT_NE(city, nullptr);
  city->move_to_next_turn();
  EXPECT_EQ(city->get_budget(), 100);
  // Both Houses have no health or gold-mine neighbour: wanted 0, quota 80 and 40, so they keep
  // their population, clamped at 0.
  EXPECT_EQ(city->get_at(1, 2)->get_population(), 0);
  EXPECT_EQ(city->get_at(4, 4)->get_population(), 10);
  // Now P = 10, the mine earns 10.
  city->move_to_next_turn();
  EXPECT_EQ(city->get_budget(), 110);
}

TEST(TurnTest, HouseFillsUpToItsMaximum) {
  City city(10);
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {1, 1}));
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {1, 2}));
  const Building* house = city.get_at(1, 2);
  // Each turn the House grows by (60 - p) / 10: 6, 5, 4, 4, 4, 3, ... and by 1 from 42 on.
  // At 50 the rate is 10 and it still wants 1, but its quota is 0.
  const std::vector<int> populations{6,  11, 15, 19, 23, 26, 29, 32, 34, 36, 38, 40,
                                     42, 43, 44, 45, 46, 47, 48, 49, 50, 50, 50};
  for (std::size_t turn = 0; turn < populations.size(); ++turn) {
    city.move_to_next_turn();
    ASSERT_EQ(house->get_population(), populations[turn]) << "after turn " << turn + 1;
  }
  EXPECT_EQ(house->get_population_growth(), 0);
  EXPECT_EQ(city.get_population_growth_rate(), 10);
  EXPECT_EQ(city.get_turn(), 24);
}

}  // namespace
