// The six kinds of building as the game knows them: code, category, map letter, name and price,
// in one table. Each row is checked against the table the game reads, against a building of
// that kind as the city makes it, and against what building one costs.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string_view>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "City.h"
#include "SmallCity.h"

namespace {

struct KindRow {
  Building::Type type;
  Building::Category category;
  char map_letter;
  std::string_view name;
  int price;
};

void PrintTo(const KindRow& row, std::ostream* out) {
  *out << row.name;
}

class BuildingKindTest : public ::testing::TestWithParam<KindRow> {};

TEST_P(BuildingKindTest, TableHoldsTheKind) {
  const KindRow& row = GetParam();
  const BuildingKind* kind = BuildingKind::find(row.type);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->type, row.type);
  EXPECT_EQ(kind->category, row.category);
  EXPECT_EQ(kind->map_letter, row.map_letter);
  EXPECT_EQ(kind->name, row.name);
  EXPECT_EQ(kind->price, row.price);
  EXPECT_EQ(&BuildingKind::ALL[static_cast<std::size_t>(row.type - 1)], kind);
}

TEST_P(BuildingKindTest, BuildingMadeByTheCityIsOfTheKind) {
  const KindRow& row = GetParam();
  // Room for exactly one at the price, and a cell away from the edge.
  const std::unique_ptr<City> city = SmallCity::make(5, {}, row.price);
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->can_construct(row.type));
  ASSERT_TRUE(city->construct_at(row.type, {2, 2}));
  const Building* building = city->get_at(2, 2);
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->get_type(), row.type);
  EXPECT_EQ(building->get_category(), row.category);
  EXPECT_EQ(building->get_cost(), row.price);
  EXPECT_EQ(building->get_population(), 0);
  // The price was charged in full, and nothing is left for another.
  EXPECT_EQ(city->get_budget(), 0);
  EXPECT_FALSE(city->can_construct(row.type));
}

// The arena finds a building from its cell alone, which holds only while every kind keeps its
// Building part at the start of the object.
TEST_P(BuildingKindTest, ArenaFindsTheBuildingItMade) {
  const KindRow& row = GetParam();
  const City city(2);
  BuildingArena arena(4);
  Building& made = arena.make(3, *BuildingKind::find(row.type), city, 7);
  EXPECT_EQ(arena.at(3), &made);
  EXPECT_EQ(arena.kind_at(3), BuildingKind::find(row.type));
  EXPECT_EQ(arena.at(2), nullptr);
  EXPECT_EQ(made.get_type(), row.type);
  EXPECT_EQ(made.get_population(), row.category == Building::RESIDENTIAL ? 7 : 0);
  arena.destroy(3);
  EXPECT_EQ(arena.at(3), nullptr);
  EXPECT_EQ(arena.kind_at(3), nullptr);
}

TEST_P(BuildingKindTest, BudgetMustReachThePrice) {
  const KindRow& row = GetParam();
  for (const auto& [budget, affordable] :
       {std::pair{row.price, true}, std::pair{row.price - 1, false}, std::pair{-50, false}}) {
    SCOPED_TRACE(budget);
    const std::unique_ptr<City> city = SmallCity::make(12, {}, budget);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->can_construct(row.type), affordable);
    // On an empty cell inside the grid the located checks give the same answer.
    EXPECT_EQ(city->can_construct(row.type, City::Coordinates{6, 6}), affordable);
    EXPECT_EQ(city->can_construct(row.type, 6, 6), affordable);
    EXPECT_EQ(city->construct_at(row.type, {6, 6}), affordable);
    EXPECT_EQ(city->get_budget(), affordable ? budget - row.price : budget);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BuildingKindTest,
    ::testing::Values(KindRow{Building::CLINIC, Building::HEALTH, 'C', "Clinic", 50},
                      KindRow{Building::HOSPITAL, Building::HEALTH, 'H', "Hospital", 500},
                      KindRow{Building::SILVER_MINE, Building::REVENUE, 'S', "Silver Mine", 50},
                      KindRow{Building::GOLD_MINE, Building::REVENUE, 'G', "Gold Mine", 400},
                      KindRow{Building::HOUSE, Building::RESIDENTIAL, 'E', "House", 50},
                      KindRow{Building::APARTMENT, Building::RESIDENTIAL, 'A', "Apartment", 300}),
    [](const ::testing::TestParamInfo<KindRow>& info) {
      std::string name(info.param.name);
      std::erase(name, ' ');
      return name;
    });

TEST(BuildingKindCodeTest, CodesThatNameNoKindFindNone) {
  const int past_last = static_cast<int>(Building::TYPE_COUNT) + 1;
  for (int code : {0, -1, past_last, 100}) {
    EXPECT_EQ(BuildingKind::find(code), nullptr) << code;
  }
  const City city(10);
  for (int code : {0, past_last}) {
    EXPECT_FALSE(city.can_construct(static_cast<Building::Type>(code))) << code;
    EXPECT_FALSE(city.can_construct(static_cast<Building::Type>(code), 1, 1)) << code;
  }
}

}  // namespace
