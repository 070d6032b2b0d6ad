// Construction and demolition: the order in which neighbours are linked, the links compared
// with the grid after a long random game, refusals that leave the city as it was, and the
// price paid and never refunded.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "LargeText.h"
#include "NeighborCells.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

using Slots = std::array<Building*, Building::NEIGHBOR_SLOTS>;

using small_city::ALL_TYPES;

// The outer four are built first, so each starts with no neighbour and the centre has to make all
// the links itself, in both directions. The budget of 10000 leaves price out of the matter.
TEST(ConstructionTest, NewBuildingIsLinkedWithItsFourNeighbours) {
  const std::unique_ptr<City> city = SmallCity::make(3, {}, 10000);
  ASSERT_NE(city, nullptr);
  // The four cells around the centre, none touching another, built before the centre.
  ASSERT_TRUE(city->construct_at(Building::HOUSE, {1, 2}));      // below
  ASSERT_TRUE(city->construct_at(Building::CLINIC, {1, 0}));     // above
  ASSERT_TRUE(city->construct_at(Building::GOLD_MINE, {2, 1}));  // right
  ASSERT_TRUE(city->construct_at(Building::HOSPITAL, {0, 1}));   // left
  ASSERT_TRUE(city->construct_at(Building::APARTMENT, {1, 1}));
  using Cells = std::vector<std::pair<int, int>>;
  // Expected by rising x and then y, which is not the order of building above: (1,2), (1,0),
  // (2,1), (0,1).
  const Cells four_around{{0, 1}, {1, 0}, {1, 2}, {2, 1}};
  const Cells only_centre{{1, 1}};
  EXPECT_EQ(neighbor_cells(*city, *city->get_at(1, 1)), four_around);
  for (const auto& [x, y] : four_around) {
    EXPECT_EQ(neighbor_cells(*city, *city->get_at(x, y)), only_centre);
  }

  // A building put back where one was demolished is linked like the one before.
  ASSERT_TRUE(city->demolish_at({2, 1}));
  // Only the demolished cell drops out; the other three links of the centre must survive.
  EXPECT_EQ(neighbor_cells(*city, *city->get_at(1, 1)), (Cells{{0, 1}, {1, 0}, {1, 2}}));
  ASSERT_TRUE(city->construct_at(Building::SILVER_MINE, {2, 1}));
  EXPECT_EQ(neighbor_cells(*city, *city->get_at(1, 1)), four_around);
  EXPECT_EQ(neighbor_cells(*city, *city->get_at(2, 1)), only_centre);

  // Demolishing the centre unlinks it from every building around it.
  ASSERT_TRUE(city->demolish_at({1, 1}));
  for (const auto& [x, y] : four_around) {
    EXPECT_EQ(neighbor_cells(*city, *city->get_at(x, y)), Cells{});
  }
  EXPECT_EQ(link_faults(*city), "");
}

// Plays random moves and predicts each result from the state just before it, so the city is
// checked against simple rules and not against a recorded game.
TEST(ConstructionTest, LinksMatchTheGridThroughoutARandomGame) {
  constexpr int SIZE = 6;
  // With this budget money never refuses a construction: even 3000 hospitals at 500 each come to
  // 1,500,000. The position alone then decides, as the assertion on built expects.
  const std::unique_ptr<City> city = SmallCity::make(SIZE, {}, INT_MAX);
  ASSERT_NE(city, nullptr);
  // The seed is fixed and the numbers are reduced with % rather than by a library distribution,
  // whose results may differ between standard libraries. A step named in a failure can therefore
  // be reached again.
  std::mt19937 random(20240611);
  // Positions from -1 to SIZE, so that some fall outside the grid.
  auto coordinate = [&] { return static_cast<int>(random() % (SIZE + 2)) - 1; };
  int constructed = 0;
  int demolished = 0;
  for (int step = 0; step < 3000; ++step) {
    // Braces evaluate from left to right, so x is drawn before y with any compiler. For SIZE 6 a
    // draw is 0 to 7 less 1, that is -1 to 6.
    const City::Coordinates at{coordinate(), coordinate()};
    const bool inside = at.x >= 0 && at.x < SIZE && at.y >= 0 && at.y < SIZE;
    // This relies on get_at giving null outside the grid, so such a position counts as unoccupied
    // and demolition there is expected to fail.
    const bool occupied = city->get_at(at) != nullptr;
    const int budget = city->get_budget();
    // Slightly more constructions than demolitions, so that the grid fills and empties.
    if (random() % 100 < 55) {
      const Building::Type type = ALL_TYPES[random() % ALL_TYPES.size()];
      const bool built = city->construct_at(type, at);
      ASSERT_EQ(built, inside && !occupied) << "step " << step << " at " << at;
      ASSERT_EQ(city->get_budget(), built ? budget - BuildingKind::of(type).price : budget)
          << "step " << step;
      if (built) {
        ASSERT_EQ(city->get_at(at)->get_type(), type);
        ++constructed;
      }
    } else {
      const bool removed = city->demolish_at(at);
      ASSERT_EQ(removed, occupied) << "step " << step << " at " << at;
      ASSERT_EQ(city->get_budget(), budget) << "step " << step;
      // Holds after a refusal too: the cell was empty already, or it lies outside the grid, where
      // is_empty_at must also answer true.
      ASSERT_TRUE(city->is_empty_at(at));
      demolished += removed ? 1 : 0;
    }
    // Checked after each step and not once at the end, so that a wrong link is reported at the
    // step that made it.
    ASSERT_EQ(link_faults(*city), "") << "after step " << step;
  }
  // The game did both, many times.
  EXPECT_GT(constructed, 300);
  EXPECT_GT(demolished, 300);
}

TEST(ConstructionTest, CornersHaveTwoNeighboursAndEdgesThree) {
  constexpr int SIZE = 5;
  const std::unique_ptr<City> city = SmallCity::make(SIZE, {}, 100000);
  ASSERT_NE(city, nullptr);
  for (int x = 0; x < SIZE; ++x) {
    for (int y = 0; y < SIZE; ++y) {
      // The kind follows x + y, so cells side by side take consecutive entries: (2,1) asks for
      // index 3 and (3,1) for index 4, before the modulo.
      ASSERT_TRUE(city->construct_at(ALL_TYPES[static_cast<std::size_t>(x + y) % ALL_TYPES.size()],
                                     {x, y}));
    }
  }
  ASSERT_EQ(link_faults(*city), "");
  // Counts the slots that are not null. The array has a fixed size and a missing neighbour leaves
  // its slot null, so its length says nothing.
  auto filled = [&](int x, int y) {
    const Slots& slots = city->get_at(x, y)->get_neighboring_buildings();
    return std::count_if(slots.begin(), slots.end(), [](const Building* b) { return b; });
  };
  for (const auto& [x, y] :
       {std::array{0, 0}, std::array{4, 0}, std::array{0, 4}, std::array{4, 4}}) {
    EXPECT_EQ(filled(x, y), 2) << "corner " << City::Coordinates{x, y};
  }
  for (const auto& [x, y] :
       {std::array{2, 0}, std::array{0, 2}, std::array{4, 3}, std::array{1, 4}}) {
    EXPECT_EQ(filled(x, y), 3) << "edge " << City::Coordinates{x, y};
  }
  EXPECT_EQ(filled(2, 2), 4);
  // A full 5 by 5 grid holds 2 * 5 * 4 = 40 adjacent pairs, each linked both ways.
  int links = 0;
  for (int x = 0; x < SIZE; ++x) {
    for (int y = 0; y < SIZE; ++y) {
      links += static_cast<int>(filled(x, y));
    }
  }
  // The same total by cell: 4 corners with 2 links, 12 edge cells with 3 and 9 inner cells with 4
  // make 8 + 36 + 36 = 80.
  EXPECT_EQ(links, 80);
}

struct Refusal {
  const char* name;
  int budget;
  // Chooses the call to make. When true, type is not used, and the rows pass HOUSE just to fill
  // the place.
  bool demolish;
  Building::Type type;
  City::Coordinates at;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) {
  return out << r.name;
}

class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, ChangesNothing) {
  const Refusal& r = GetParam();
  // A Gold Mine at (0,0), a House at (4,4) and a Clinic below it at (4,5).
  const std::unique_ptr<City> city = SmallCity::make(
      10, {{0, 0, Building::GOLD_MINE}, {4, 4, Building::HOUSE, 0}, {4, 5, Building::CLINIC}},
      r.budget);
  ASSERT_NE(city, nullptr);
  // Shows that the starting buildings cost nothing out of the row's budget; otherwise a row meant
  // to be one short would be short by more.
  ASSERT_EQ(city->get_budget(), r.budget);
  // The saved text serves as a picture of the city before the attempt, compared as a whole
  // afterwards.
  const std::string before = SaveFile::text(*city);
  const bool done = r.demolish ? city->demolish_at(r.at) : city->construct_at(r.type, r.at);
  EXPECT_FALSE(done);
  EXPECT_SAME_TEXT(SaveFile::text(*city), before);
  EXPECT_EQ(city->get_budget(), r.budget);
  EXPECT_EQ(link_faults(*city), "");
  // Several rows aim at cells beside this house, so a construction abandoned half-way could
  // disturb its links. Its one clinic must still be counted.
  EXPECT_EQ(city->get_at(4, 4)->number_neighboring_health_buildings(), 1);
}

// Each row is meant to fail for one reason. Those about position, occupation or an unknown code
// have 1000 to spend, more than the dearest price tried here, while the 'OneShort' rows aim at a
// free cell with one less than the price: 499 for a hospital of 500. The two unknown codes lie
// just outside the valid ones, below and above. The lambda turns each name into part of the test's
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Construction, RefusalTest,
    testing::Values(Refusal{"OccupiedCell", 1000, false, Building::CLINIC, {4, 4}},
                    Refusal{"OccupiedCellSameKind", 1000, false, Building::HOUSE, {4, 4}},
                    Refusal{"LeftOfGrid", 1000, false, Building::HOUSE, {-1, 0}},
                    Refusal{"RightOfGrid", 1000, false, Building::HOUSE, {10, 0}},
                    Refusal{"AboveGrid", 1000, false, Building::HOUSE, {0, -1}},
                    Refusal{"BelowGrid", 1000, false, Building::HOUSE, {0, 10}},
                    Refusal{"HospitalOneShort", 499, false, Building::HOSPITAL, {7, 7}},
                    Refusal{"GoldMineOneShort", 399, false, Building::GOLD_MINE, {4, 3}},
                    Refusal{"ApartmentOneShort", 299, false, Building::APARTMENT, {3, 4}},
                    Refusal{"HouseOneShort", 49, false, Building::HOUSE, {5, 4}},
                    Refusal{"NegativeBudget", -10, false, Building::CLINIC, {5, 4}},
                    Refusal{"UnknownCodeZero", 1000, false, static_cast<Building::Type>(0), {7, 7}},
                    Refusal{"UnknownCodePastTheLast",
                            1000,
                            false,
                            static_cast<Building::Type>(Building::TYPE_COUNT + 1),
                            {7, 7}},
                    Refusal{"DemolishEmpty", 1000, true, Building::HOUSE, {0, 9}},
                    Refusal{"DemolishLeftOfGrid", 1000, true, Building::HOUSE, {-1, 4}},
                    Refusal{"DemolishBelowGrid", 1000, true, Building::HOUSE, {4, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstructionTest, StartingBudgetPaysForThreeCheapBuildingsOnly) {
  City city(10);
  // At 500, 400 and 300 these are beyond the starting 150, and refusing them must leave it whole
  // for the purchases below.
  for (const Building::Type dear : {Building::HOSPITAL, Building::GOLD_MINE, Building::APARTMENT}) {
    EXPECT_FALSE(city.can_construct(dear));
    EXPECT_FALSE(city.construct_at(dear, {0, 0}));
  }
  EXPECT_EQ(city.get_budget(), 150);
  EXPECT_TRUE(city.construct_at(Building::CLINIC, {1, 1}));
  EXPECT_EQ(city.get_budget(), 100);
  EXPECT_TRUE(city.construct_at(Building::HOUSE, {1, 2}));
  EXPECT_EQ(city.get_budget(), 50);
  // The price equals what is left, 50, so this is the limit case: a budget that matches the price
  // exactly is enough.
  EXPECT_TRUE(city.construct_at(Building::SILVER_MINE, {2, 2}));
  EXPECT_EQ(city.get_budget(), 0);
  EXPECT_FALSE(city.can_construct(Building::HOUSE));
  EXPECT_FALSE(city.construct_at(Building::HOUSE, {5, 5}));
  EXPECT_TRUE(city.is_empty_at(5, 5));
  EXPECT_EQ(city.get_budget(), 0);
}

TEST(ConstructionTest, DemolishingRefundsNothing) {
  const std::unique_ptr<City> city = SmallCity::make(10, {}, 1000);
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->construct_at(Building::HOSPITAL, {0, 0}));
  ASSERT_TRUE(city->construct_at(Building::HOUSE, {9, 9}));
  // 1000 - 500 for the hospital - 50 for the house. Both demolitions below must leave this figure
  // alone.
  ASSERT_EQ(city->get_budget(), 450);
  EXPECT_TRUE(city->demolish_at({0, 0}));
  EXPECT_EQ(city->get_budget(), 450);
  EXPECT_TRUE(city->demolish_at({9, 9}));
  EXPECT_EQ(city->get_budget(), 450);
  EXPECT_TRUE(city->is_empty_at(0, 0));
  EXPECT_TRUE(city->is_empty_at(9, 9));
  // The cell is free again, at the full price.
  EXPECT_TRUE(city->construct_at(Building::HOUSE, {0, 0}));
  EXPECT_EQ(city->get_budget(), 400);
}

TEST(ConstructionTest, DemolishingTheClinicChangesTheHouseAtOnce) {
  City city(10);
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {1, 2}));
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {1, 1}));
  // This pointer is read again after the clinic is gone, so demolishing one building must leave
  // the others in place. The clinic's own pointer is not used after that.
  const Building* house = city.get_at(1, 2);
  const Building* clinic = city.get_at(1, 1);
  EXPECT_EQ(house->number_neighboring_health_buildings(), 1);
  EXPECT_EQ(clinic->number_neighboring_residential_buildings(), 1);
  // R = 60, (1 * 60) / 10 = 6, quota 50.
  EXPECT_EQ(house->get_population_growth(), 6);
  EXPECT_EQ(house->get_max_population(), 50);
  EXPECT_EQ(city.get_population_growth(), 6);

  ASSERT_TRUE(city.demolish_at({1, 1}));
  EXPECT_EQ(house->number_neighboring_health_buildings(), 0);
  // A value-initialised Slots holds only null pointers, so this says that no slot still refers to
  // the clinic.
  EXPECT_EQ(house->get_neighboring_buildings(), (Slots{}));
  EXPECT_EQ(house->get_population_growth(), 0);
  // The quota is 50 with and without the clinic; only the growth depends on it here.
  EXPECT_EQ(house->get_max_population(), 50);
  EXPECT_EQ(city.get_population_growth_rate(), 0);
  EXPECT_EQ(city.get_population_growth(), 0);
}

// With a single cell, all four positions around the building fall outside the grid, so linking has
// to cope with finding no neighbour at all.
TEST(ConstructionTest, OneCellCityHasNoNeighbours) {
  const std::unique_ptr<City> city = SmallCity::make(1, {}, 1000);
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->construct_at(Building::APARTMENT, {0, 0}));
  EXPECT_EQ(city->get_at(0, 0)->get_neighboring_buildings(), (Slots{}));
  EXPECT_EQ(city->get_at(0, 0)->get_max_population(), 250);
  EXPECT_FALSE(city->construct_at(Building::HOUSE, {1, 0}));
  EXPECT_FALSE(city->construct_at(Building::HOUSE, {0, 1}));
  EXPECT_TRUE(city->demolish_at({0, 0}));
  // 1000 - 300 for the apartment: the two refused houses cost nothing and the demolition gave
  // nothing back.
  EXPECT_EQ(city->get_budget(), 700);
}

}  // namespace
