// The city grid: its start, cell lookup inside and outside the grid, the placement and
// affordability checks, the city-wide totals and the coordinates writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Building.h"
#include "City.h"
#include "CityTrial.h"
#include "FigureCheck.h"
#include "HomeQuotas.h"
#include "SmallCity.h"

namespace {

using Placed = SmallCity::Placed;
using small_city::ALL_TYPES;

TEST(CityTest, NewCityStartsEmptyAtTurnOneWithBudget150) {
  const City city(12);
  EXPECT_EQ(city.get_grid_size(), 12);
  EXPECT_EQ(city.get_turn(), 1);
  EXPECT_EQ(city.get_budget(), 150);
  EXPECT_EQ(city.get_revenue(), 0);
  EXPECT_EQ(city.get_population(), 0);
  EXPECT_EQ(city.get_max_population(), 0);
  EXPECT_EQ(city.get_population_growth(), 0);
  EXPECT_EQ(city.get_population_growth_rate(), 0);
  for (int x = 0; x < 12; ++x) {
    for (int y = 0; y < 12; ++y) {
      EXPECT_TRUE(city.is_empty_at(x, y)) << City::Coordinates{x, y};
    }
  }
}

TEST(CityTest, LookupFindsTheBuildingInItsOwnCell) {
  City city(12);
  // The corners are the last positions inside the grid.
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {0, 0}));
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {11, 11}));
  ASSERT_TRUE(city.construct_at(Building::SILVER_MINE, {2, 7}));

  const Building* mine = city.get_at(2, 7);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->get_type(), Building::SILVER_MINE);
  EXPECT_EQ(city.get_at(City::Coordinates{2, 7}), mine);
  EXPECT_FALSE(city.is_empty_at(2, 7));
  EXPECT_FALSE(city.is_empty_at(City::Coordinates{2, 7}));
  // x is the column and y the row: the mirrored cell is another one.
  EXPECT_EQ(city.get_at(7, 2), nullptr);
  EXPECT_TRUE(city.is_empty_at(7, 2));

  ASSERT_NE(city.get_at(0, 0), nullptr);
  EXPECT_EQ(city.get_at(0, 0)->get_type(), Building::CLINIC);
  ASSERT_NE(city.get_at(11, 11), nullptr);
  EXPECT_EQ(city.get_at(11, 11)->get_type(), Building::HOUSE);
}

// Positions just off each side of a 12 by 12 grid, and two well beyond it.
class CityOutsideGridTest : public ::testing::TestWithParam<City::Coordinates> {};

TEST_P(CityOutsideGridTest, HoldsNothingAndTakesNothing) {
  const City::Coordinates at = GetParam();
  // Every cell of the grid filled with Houses, and money for any building: an outside position
  // must still give nothing and take nothing.
  std::vector<Placed> houses;
  for (int x = 0; x < 12; ++x) {
    for (int y = 0; y < 12; ++y) {
      houses.push_back({x, y, Building::HOUSE, 0});
    }
  }
  const std::unique_ptr<City> full = SmallCity::make(12, houses, 100000);
  const std::unique_ptr<City> empty = SmallCity::make(12, {}, 100000);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(empty, nullptr);

  for (const City* city : {full.get(), empty.get()}) {
    EXPECT_EQ(city->get_at(at), nullptr);
    EXPECT_EQ(city->get_at(at.x, at.y), nullptr);
    EXPECT_TRUE(city->is_empty_at(at));
    EXPECT_TRUE(city->is_empty_at(at.x, at.y));
  }
  for (Building::Type type : ALL_TYPES) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(empty->can_construct(type));  // the budget is not what refuses
    EXPECT_FALSE(empty->can_construct(type, at));
    EXPECT_FALSE(empty->can_construct(type, at.x, at.y));
  }
  EXPECT_FALSE(empty->construct_at(Building::HOUSE, at));
  EXPECT_EQ(empty->get_budget(), 100000);
}

INSTANTIATE_TEST_SUITE_P(JustOffAndFarOff, CityOutsideGridTest,
                         ::testing::Values(City::Coordinates{-1, 0}, City::Coordinates{12, 3},
                                           City::Coordinates{0, -1}, City::Coordinates{0, 12},
                                           City::Coordinates{12, 12}, City::Coordinates{-1, -1},
                                           City::Coordinates{1000, 5},
                                           City::Coordinates{5, -1000}));

TEST(CityTest, OccupiedCellRefusesEveryTypeWhateverTheBudget) {
  const std::unique_ptr<City> city = SmallCity::make(12, {{4, 4, Building::HOUSE, 0}}, 100000);
  ASSERT_NE(city, nullptr);
  for (Building::Type type : ALL_TYPES) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(city->can_construct(type, City::Coordinates{4, 4}));
    EXPECT_FALSE(city->can_construct(type, 4, 4));
    // The cells around it are free.
    EXPECT_TRUE(city->can_construct(type, City::Coordinates{4, 5}));
    EXPECT_TRUE(city->can_construct(type, 5, 4));
  }
}

TEST(CityTest, PlayDownToExactlyFiftyThenNothing) {
  City city(12);
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {0, 0}));
  ASSERT_TRUE(city.construct_at(Building::SILVER_MINE, {5, 5}));
  ASSERT_EQ(city.get_budget(), 50);  // 150 - 50 - 50

  EXPECT_TRUE(city.can_construct(Building::HOUSE));
  EXPECT_TRUE(city.can_construct(Building::HOUSE, 3, 3));
  EXPECT_TRUE(city.can_construct(Building::CLINIC));
  EXPECT_TRUE(city.can_construct(Building::SILVER_MINE));
  EXPECT_FALSE(city.can_construct(Building::APARTMENT));
  EXPECT_FALSE(city.can_construct(Building::APARTMENT, 3, 3));
  EXPECT_FALSE(city.can_construct(Building::GOLD_MINE));
  EXPECT_FALSE(city.can_construct(Building::HOSPITAL));

  ASSERT_TRUE(city.construct_at(Building::HOUSE, {3, 3}));
  ASSERT_EQ(city.get_budget(), 0);
  for (Building::Type type : ALL_TYPES) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(city.can_construct(type));
    EXPECT_FALSE(city.can_construct(type, 8, 8));
  }
}

TEST(CityTest, TotalsSumEveryBuilding) {
  // Houses of 20 at (0,0) and of 30 at (5,5), a Clinic below the second, a Silver Mine alone.
  const std::unique_ptr<City> city = SmallCity::make(12,
                                                     {{0, 0, Building::HOUSE, 20},
                                                      {5, 5, Building::HOUSE, 30},
                                                      {5, 6, Building::CLINIC},
                                                      {3, 3, Building::SILVER_MINE}},
                                                     150);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->get_population(), 50);       // 20 + 30
  EXPECT_EQ(city->get_max_population(), 100);  // two Houses without residential neighbours
  // The Clinic has no health neighbour (60); each inhabitant takes one away: 60 - 50.
  EXPECT_EQ(city->get_population_growth_rate(), 10);
  // The Silver Mine earns the city's population and has no neighbours: 50 + 0.
  EXPECT_EQ(city->get_revenue(), 50);
  // Only the House next to the Clinic grows: (1 - 0) * 10 / 10 = 1, within its quota of 20.
  EXPECT_EQ(city->get_population_growth(), 1);
}

TEST(CityTest, CoordinatesAreWrittenInParenthesesWithoutSpaces) {
  struct Row {
    City::Coordinates at;
    const char* text;
  };
  constexpr Row ROWS[] = {{{0, 15}, "(0,15)"},
                          {{3, 7}, "(3,7)"},
                          {{12, 3}, "(12,3)"},
                          {{-1, 0}, "(-1,0)"},
                          {{2147483647, -2147483647 - 1}, "(2147483647,-2147483648)"}};
  for (const Row& row : ROWS) {
    std::ostringstream out;
    out << row.at;
    EXPECT_EQ(out.str(), row.text);
  }
  // The writer hands the stream back, so a message goes on after the position.
  std::ostringstream message;
  message << "Cannot construct at " << City::Coordinates{4, 4} << "!";
  EXPECT_EQ(message.str(), "Cannot construct at (4,4)!");
}

}  // namespace

namespace {

// Neighbourhoods of the cell (2,2) for a build tried there.
const std::vector<std::vector<Placed>> PREVIEW_NEIGHBOURHOODS{
    {},
    {{small_city::L_X, small_city::L_Y, Building::CLINIC, 0},
     {small_city::U_X, small_city::U_Y, Building::HOUSE, 30}},
    {{small_city::R_X, small_city::R_Y, Building::GOLD_MINE, 0},
     {small_city::D_X, small_city::D_Y, Building::APARTMENT, 120},
     {small_city::L_X, small_city::L_Y, Building::HOSPITAL, 0},
     {0, 0, Building::SILVER_MINE, 0}},
    {{small_city::L_X, small_city::L_Y, Building::HOUSE, 50},
     {small_city::R_X, small_city::R_Y, Building::HOUSE, 10},
     {small_city::U_X, small_city::U_Y, Building::CLINIC, 0},
     {small_city::D_X, small_city::D_Y, Building::SILVER_MINE, 0},
     {7, 7, Building::HOSPITAL, 0}},
};

// The figures that each building brings the city, as its own rules reckon them with its
// neighbours: what a trial must leave as it found them.
struct Yield {
  int growth_rate_contribution;
  int max_population;
  int population;
  int population_growth;
  int revenue;
  bool operator==(const Yield&) const = default;
};

Yield yield_of(const Building& building) {
  return {building.get_population_growth_rate_contribution(), building.get_max_population(),
          building.get_population(), building.get_population_growth(), building.get_revenue()};
}

}  // namespace

// A build tried at a cell gives what really building there gives, neighbours' changes and all,
// and leaves no trace: not in the cell, the budget, any building's figures or links, nor in any
// running figure (the recount agrees) or byte a save would write (the fingerprint).
TEST(CityTest, ATrialBuildIsWhatBuildingThereGivesAndLeavesNoTrace) {
  const City::Coordinates at{2, 2};
  for (std::size_t n = 0; n < PREVIEW_NEIGHBOURHOODS.size(); ++n) {
    for (const Building::Type type : ALL_TYPES) {
      const BuildingKind& kind = BuildingKind::of(type);
      SCOPED_TRACE(::testing::Message() << "neighbourhood " << n << ", " << kind.name);
      const std::unique_ptr<City> city = SmallCity::make(10, PREVIEW_NEIGHBOURHOODS[n], 100000);
      const City::Outlook outlook = city->get_outlook();
      const City::Figures tried = CityTrial(*city).figures_after_construct(kind, at);

      EXPECT_TRUE(city->is_empty_at(at));
      EXPECT_EQ(city->get_budget(), 100000);
      EXPECT_EQ(city->get_outlook(), outlook);
      const std::unique_ptr<City> untouched =
          SmallCity::make(10, PREVIEW_NEIGHBOURHOODS[n], 100000);
      EXPECT_EQ(small_city::figures_of(*city), small_city::figures_of(*untouched));
      EXPECT_EQ(city->fingerprint(), untouched->fingerprint());
      EXPECT_FALSE(city->drift().has_value());
      for (const Placed& placed : PREVIEW_NEIGHBOURHOODS[n]) {
        const City::Coordinates there{placed.x, placed.y};
        EXPECT_EQ(yield_of(*city->get_at(there)), yield_of(*untouched->get_at(there)));
        // The neighbours hold no link to the building that was tried beside them.
        const auto slots = city->get_at(there)->get_neighboring_buildings();
        const auto untouched_slots = untouched->get_at(there)->get_neighboring_buildings();
        EXPECT_EQ(std::count(slots.begin(), slots.end(), nullptr),
                  std::count(untouched_slots.begin(), untouched_slots.end(), nullptr));
        EXPECT_EQ(city->get_at(there)->number_neighboring_health_buildings(),
                  untouched->get_at(there)->number_neighboring_health_buildings());
      }

      ASSERT_TRUE(city->construct_at(type, at));
      EXPECT_EQ(tried, small_city::figures_of(*city));
    }
  }
}

// A demolition tried takes away what the building brings, and no more: a House of 50 with no
// neighbours, a Clinic with no health neighbour. The building stands as it stood after it.
TEST(CityTest, ATrialDemolitionTakesAwayWhatTheBuildingBrings) {
  const std::unique_ptr<City> city = SmallCity::make(10, PREVIEW_NEIGHBOURHOODS[3], 100000);
  const City::Figures now = small_city::figures_of(*city);
  const City::Coordinates home{small_city::L_X, small_city::L_Y};
  const Yield home_yield = yield_of(*city->get_at(home));
  const City::Figures without_home = CityTrial(*city).figures_after_demolish(home);
  EXPECT_EQ(without_home.population, now.population - 50);
  EXPECT_EQ(without_home.growth_rate, now.growth_rate + 50);
  EXPECT_EQ(without_home.max_population, now.max_population - 50) << "no home beside it";
  EXPECT_EQ(without_home.budget, now.budget) << "nothing is refunded";
  ASSERT_NE(city->get_at(home), nullptr);
  EXPECT_EQ(yield_of(*city->get_at(home)), home_yield);

  const City::Coordinates clinic{small_city::U_X, small_city::U_Y};
  const City::Figures without_clinic = CityTrial(*city).figures_after_demolish(clinic);
  EXPECT_EQ(without_clinic.growth_rate, now.growth_rate - 60);
  EXPECT_EQ(without_clinic.population, now.population);
  EXPECT_EQ(small_city::figures_of(*city), now);

  ASSERT_TRUE(city->demolish_at(clinic));
  EXPECT_EQ(small_city::figures_of(*city), without_clinic);
}

// The first running figure that differs from its recount, in words; empty when none does.
std::string drift_of(const City& city) {
  const std::optional<FigureDrift> drift = city.drift();
  return drift ? FigureCheck::describe("this step", *drift) : "";
}

// A House loaded with -2^31 people, and a Clinic built beside it: taking the House's figures out
// of the totals and putting them back adds 2^31, which an int cannot hold. The totals stay the
// exact sums of the buildings' own figures (the House's part of the growth rate is held at
// 2^31 - 1 by the House itself), shown held at the limit.
TEST(CityTest, AHomeOfMinus2To31PeopleKeepsTheTotalsExact) {
  const std::unique_ptr<City> city = SmallCity::make(3, {{1, 1, small_city::HOUSE, INT_MIN}}, 1000);
  EXPECT_EQ(city->get_population(), INT_MIN);
  EXPECT_EQ(city->get_population_growth_rate(), INT_MAX);
  ASSERT_TRUE(city->construct_at(Building::CLINIC, {1, 0}));
  EXPECT_EQ(city->get_population(), INT_MIN);
  EXPECT_EQ(city->get_population_growth_rate(), INT_MAX) << "2^31 - 1 + 60, held";
  EXPECT_EQ(drift_of(*city), "");
  ASSERT_TRUE(city->construct_at(Building::HOUSE, {1, 2}));
  EXPECT_EQ(city->get_population(), INT_MIN);
  EXPECT_EQ(city->get_max_population(), 100 + 100);
  ASSERT_TRUE(city->demolish_at({1, 0}));
  ASSERT_TRUE(city->demolish_at({1, 1}));
  EXPECT_EQ(city->get_population(), 0) << "the House's -2^31 taken out exactly";
  EXPECT_EQ(city->get_population_growth_rate(), 0);
  EXPECT_EQ(city->get_max_population(), 50);
  EXPECT_EQ(drift_of(*city), "");
}

// Every running figure agrees with its recount through play, on cities whose homes hold figures
// at the limits: the check the checking builds run after every action finds nothing.
TEST(CityTest, RunningFiguresAgreeWithTheirRecount) {
  const std::vector<Placed> limits{{0, 0, small_city::APARTMENT, INT_MAX},
                                   {1, 0, small_city::HOUSE, INT_MIN},
                                   {2, 0, small_city::SILVER},
                                   {0, 1, small_city::GOLD},
                                   {1, 1, small_city::HOUSE, INT_MIN + 1},
                                   {2, 1, small_city::CLINIC},
                                   {0, 2, small_city::APARTMENT, -1},
                                   {2, 2, small_city::HOUSE, 3000}};
  const std::unique_ptr<City> city = SmallCity::make(4, limits, INT_MAX - 10, INT_MAX - 2);
  ASSERT_EQ(drift_of(*city), "");
  const City::Coordinates cells[] = {{1, 0}, {3, 3}, {0, 1}, {2, 2}, {1, 1}, {3, 0}};
  int step = 0;
  for (const City::Coordinates& at : cells) {
    for (const Building::Type type : ALL_TYPES) {
      if (city->construct_at(type, at)) {
        EXPECT_EQ(drift_of(*city), "") << "building " << type << " at " << at;
      }
      if (++step % 5 == 0) {
        city->move_to_next_turn();
        EXPECT_EQ(drift_of(*city), "") << "a turn";
      }
      ASSERT_TRUE(city->demolish_at(at) || city->is_empty_at(at));
      EXPECT_EQ(drift_of(*city), "") << "demolishing at " << at;
    }
  }
}

// A drift is told in one line that names the action, the figure and both values.
// The judge's verdict stops the game at once, with its one line on standard error.
TEST(CityTest, ADriftEndsTheGameWithItsLine) {
  EXPECT_DEATH(FigureCheck::fail("the turn", FigureDrift{"the revenue", 7, 9}),
               "^city: a running figure drifted after the turn: the revenue is kept as 7, its "
               "recount gives 9\n$");
}

// The homes counted by pull and quota are judged count by count, and the verdict names the first
// that differs: the homes above their maximum, then for each pull the number of homes, the sum
// of their quotas and of their populations, and each quota's and each population's count.
TEST(HomeQuotasTest, TheFirstCountThatDiffersIsNamed) {
  struct Home {
    int pull;
    int population;
    std::int64_t quota;
  };
  const struct {
    std::vector<Home> kept;
    std::vector<Home> recounted;
    std::optional<std::string> figure;
    std::int64_t kept_value = 0;
    std::int64_t recounted_value = 0;
  } cases[] = {
      {{{1, 5, 45}, {-2, 0, 50}}, {{-2, 0, 50}, {1, 5, 45}}, std::nullopt},
      {{{0, 60, -10}}, {}, "the homes above their maximum", 1, 0},
      {{{2, 5, 45}}, {}, "the number of the homes of pull 2", 1, 0},
      {{{2, 5, 45}}, {{2, 5, 44}}, "the sum of the quotas of the homes of pull 2", 45, 44},
      {{{-1, 5, 45}}, {{-1, 6, 45}}, "the sum of the populations of the homes of pull -1", 5, 6},
      {{{3, 5, 45}, {3, 7, 40}},
       {{3, 6, 45}, {3, 6, 40}},
       "the number of the homes of pull 3 with a population of 5",
       1,
       0},
      {{{0, 5, 45}, {0, 7, 40}},
       {{0, 6, 46}, {0, 6, 39}},
       "the number of the homes of pull 0 with a quota of 39",
       0,
       1},
  };
  for (const auto& c : cases) {
    HomeQuotas kept;
    HomeQuotas recounted;
    for (const Home& home : c.kept) {
      kept.note(home.pull, home.population, home.quota, 1);
    }
    for (const Home& home : c.recounted) {
      recounted.note(home.pull, home.population, home.quota, 1);
    }
    const std::optional<FigureDrift> drift = kept.drift_from(recounted);
    SCOPED_TRACE(c.figure.value_or("none"));
    ASSERT_EQ(drift.has_value(), c.figure.has_value());
    if (drift) {
      EXPECT_EQ(drift->figure, *c.figure);
      EXPECT_EQ(drift->kept, c.kept_value);
      EXPECT_EQ(drift->recounted, c.recounted_value);
    }
  }
}

TEST(CityTest, ADriftNamesTheActionTheFigureAndBothValues) {
  const std::string told = FigureCheck::describe(
      "the demolition at (1,0)", FigureDrift{"the population", -2147483648, -29970465});
  EXPECT_EQ(told,
            "a running figure drifted after the demolition at (1,0): the population is kept as "
            "-2147483648, its recount gives -29970465");
}
