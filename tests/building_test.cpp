// The neighbour slots of a building and the four counting queries every rule rests on.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "City.h"
#include "SmallCity.h"

namespace {

using Slots = std::array<Building*, Building::NEIGHBOR_SLOTS>;

// The four counts of one building, compared as a whole so that a failure shows all of them.
struct Counts {
  int health;
  int residential;
  int gold_mines;
  int population;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{health " << c.health << ", residential " << c.residential << ", gold mines "
             << c.gold_mines << ", population " << c.population << "}";
}

Counts counts_of(const Building& building) {
  return {building.number_neighboring_health_buildings(),
          building.number_neighboring_residential_buildings(),
          building.number_neighboring_gold_mines(), building.number_neighboring_population()};
}

// A building of each kind in an arena of their own, with its four neighbours-to-be standing apart
// from it: the slots are filled by hand here, not by the city, so nothing is linked unless a test
// links it.
class BuildingTest : public ::testing::Test {
 protected:
  City city{10};
  BuildingArena arena{7};
  Building& subject = make(0, Building::HOUSE, 0);
  Building& clinic = make(1, Building::CLINIC);
  Building& hospital = make(2, Building::HOSPITAL);
  Building& gold_mine = make(3, Building::GOLD_MINE);
  Building& house = make(4, Building::HOUSE, 37);
  Building& silver_mine = make(5, Building::SILVER_MINE);

  Building& make(std::size_t cell, Building::Type type, int population = 0) {
    return arena.make(cell, BuildingKind::of(type), city, population);
  }

  // Clinic, Hospital, Gold Mine and House, in slots 0 to 3.
  void register_four() {
    ASSERT_TRUE(subject.register_neighboring_building(&clinic));
    ASSERT_TRUE(subject.register_neighboring_building(&hospital));
    ASSERT_TRUE(subject.register_neighboring_building(&gold_mine));
    ASSERT_TRUE(subject.register_neighboring_building(&house));
  }
};

TEST(BuildingFreshTest, EveryKindStartsWithNoNeighbors) {
  City city(10);
  BuildingArena arena(BuildingKind::ALL.size());
  for (std::size_t cell = 0; cell < BuildingKind::ALL.size(); ++cell) {
    const Building& building = arena.make(cell, BuildingKind::ALL[cell], city, 20);
    SCOPED_TRACE(building.get_type());
    EXPECT_EQ(counts_of(building), (Counts{0, 0, 0, 0}));
    EXPECT_EQ(building.get_neighboring_buildings(), (Slots{}));
  }
}

TEST_F(BuildingTest, CountsFourNeighborsByCategoryTypeAndPopulation) {
  register_four();
  // Clinic and Hospital are health, the House residential, the Gold Mine a gold mine; only the
  // House has inhabitants.
  EXPECT_EQ(counts_of(subject), (Counts{2, 1, 1, 37}));
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{&clinic, &hospital, &gold_mine, &house}));
}

TEST_F(BuildingTest, FifthRegistrationIsRefusedAndChangesNothing) {
  register_four();
  EXPECT_FALSE(subject.register_neighboring_building(&silver_mine));
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{&clinic, &hospital, &gold_mine, &house}));
  EXPECT_EQ(counts_of(subject), (Counts{2, 1, 1, 37}));
}

TEST_F(BuildingTest, DeregisteringAStrangerIsRefusedAndChangesNothing) {
  EXPECT_FALSE(subject.deregister_neighboring_building(&clinic));  // no slot filled at all
  register_four();
  EXPECT_FALSE(subject.deregister_neighboring_building(&silver_mine));
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{&clinic, &hospital, &gold_mine, &house}));
  EXPECT_EQ(counts_of(subject), (Counts{2, 1, 1, 37}));
}

TEST_F(BuildingTest, FreedSlotIsTheNextToBeFilled) {
  register_four();
  ASSERT_TRUE(subject.deregister_neighboring_building(&hospital));
  // The gap stays where it is, and the queries still see the slots after it.
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{&clinic, nullptr, &gold_mine, &house}));
  EXPECT_EQ(counts_of(subject), (Counts{1, 1, 1, 37}));

  ASSERT_TRUE(subject.register_neighboring_building(&silver_mine));
  EXPECT_EQ(subject.get_neighboring_buildings(),
            (Slots{&clinic, &silver_mine, &gold_mine, &house}));
  EXPECT_EQ(counts_of(subject), (Counts{1, 1, 1, 37}));
  EXPECT_FALSE(subject.register_neighboring_building(&hospital));  // full again
}

TEST_F(BuildingTest, CountsSeeEverySlotAroundGaps) {
  ASSERT_TRUE(subject.register_neighboring_building(&clinic));
  ASSERT_TRUE(subject.register_neighboring_building(&house));
  ASSERT_TRUE(subject.register_neighboring_building(&gold_mine));
  Building& apartment = make(6, Building::APARTMENT, 120);
  ASSERT_TRUE(subject.register_neighboring_building(&apartment));
  ASSERT_TRUE(subject.deregister_neighboring_building(&clinic));
  ASSERT_TRUE(subject.deregister_neighboring_building(&gold_mine));
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{nullptr, &house, nullptr, &apartment}));
  // Two residential neighbours in slots 1 and 3: 37 + 120 inhabitants.
  EXPECT_EQ(counts_of(subject), (Counts{0, 2, 0, 157}));
}

// A building reaches its city through its arena, and its neighbours by their numbers in it: a
// building of another arena, even under a number taken here, is none of its neighbours.
TEST_F(BuildingTest, ABuildingOfAnotherArenaIsNoNeighbor) {
  ASSERT_TRUE(subject.register_neighboring_building(&clinic));
  BuildingArena elsewhere(2);
  // The clinic's cell, 1, in the other arena: the same number.
  Building& stranger = elsewhere.make(1, BuildingKind::of(Building::CLINIC), city, 0);
  EXPECT_FALSE(subject.register_neighboring_building(&stranger));
  EXPECT_FALSE(subject.deregister_neighboring_building(&stranger));
  EXPECT_EQ(subject.get_neighboring_buildings(), (Slots{&clinic, nullptr, nullptr, nullptr}));
  EXPECT_EQ(counts_of(subject), (Counts{1, 0, 0, 0}));
}

TEST(BuildingCityTest, EachBuildingReadsTheCityOfItsArena) {
  // Two cities of 40 and 7 inhabitants, and a Silver Mine made for each beside a House of 5.
  const std::unique_ptr<City> first = SmallCity::make(2, {{0, 0, Building::HOUSE, 40}});
  const std::unique_ptr<City> second = SmallCity::make(2, {{0, 0, Building::HOUSE, 7}});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  BuildingArena one(2);
  BuildingArena other(2);
  for (const auto& [arena, city, earned] :
       {std::tuple{&one, first.get(), 45}, std::tuple{&other, second.get(), 12}}) {
    Building& mine = arena->make(0, BuildingKind::of(Building::SILVER_MINE), *city, 0);
    Building& house = arena->make(1, BuildingKind::of(Building::HOUSE), *city, 5);
    ASSERT_TRUE(mine.register_neighboring_building(&house));
    EXPECT_EQ(mine.get_revenue(), earned);
  }
}

}  // namespace
