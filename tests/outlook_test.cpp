// The outlook and the next turn the city keeps as it changes against the same figures summed
// building by building, through random play on generated cities, after loads, and with
// populations only a hand-edited save file holds.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CityGenerator.h"
#include "Residential.h"
#include "Result.h"
#include "Saturation.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

City::Outlook summed(const City& city) {
  std::int64_t revenue = 0;
  std::int64_t growth = 0;
  for (int x = 0; x < city.get_grid_size(); ++x) {
    for (int y = 0; y < city.get_grid_size(); ++y) {
      if (const Building* building = city.get_at(x, y)) {
        revenue += building->get_revenue();
        growth += building->get_population_growth();
      }
    }
  }
  return {saturate(revenue), saturate(growth)};
}

// The next turn's figures as the turn makes them: each home's growth held as the home holds it.
City::NextTurn summed_next_turn(const City& city) {
  std::int64_t population = 0;
  std::int64_t population_change = 0;
  for (int x = 0; x < city.get_grid_size(); ++x) {
    for (int y = 0; y < city.get_grid_size(); ++y) {
      const Building* home = city.get_at(x, y);
      if (home != nullptr && home->get_category() == Building::RESIDENTIAL) {
        population += home->get_population();
        population_change +=
            Residential::held_population(home->get_population(), home->get_population_growth(),
                                         home->get_max_population()) -
            home->get_population();
      }
    }
  }
  const std::int64_t budget = city.get_budget();
  return {std::int64_t{saturate(population + population_change)} - saturate(population),
          std::int64_t{saturate(budget + summed(city).revenue)} - budget};
}

void expect_current(const City& city) {
  const City::Outlook expected = summed(city);
  const City::Outlook kept = city.get_outlook();
  EXPECT_EQ(kept.revenue, expected.revenue);
  EXPECT_EQ(kept.population_growth, expected.population_growth);
  const City::NextTurn next = city.get_next_turn();
  const City::NextTurn expected_next = summed_next_turn(city);
  EXPECT_EQ(next.population_change, expected_next.population_change);
  EXPECT_EQ(next.budget_change, expected_next.budget_change);
}

struct Case {
  const char* name;
  int grid_size;
  int empty_percent;
  int min_population;
  int max_population;
  bool up_to_maximum;
  // When not empty, every home's population is one of these.
  std::vector<int> choices = {};
};

class OutlookTest : public ::testing::TestWithParam<Case> {};

// Random constructions, demolitions and turns, a save and a reload now and then; the outlook is
// compared after every step.
TEST_P(OutlookTest, RunningOutlookMatchesASumAfterEveryStep) {
  const Case& c = GetParam();
  for (std::uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    CityGenerator::Options options;
    options.grid_size = c.grid_size;
    options.seed = seed;
    options.empty_percent = c.empty_percent;
    options.min_population = c.min_population;
    options.max_population = c.max_population;
    options.populations_up_to_maximum = c.up_to_maximum;
    options.population_choices = c.choices;
    options.budget = 1000000;
    Result<std::unique_ptr<City>> loaded = SaveFile::read_text(CityGenerator::save_text(options));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    std::unique_ptr<City> city = std::move(loaded).value();
    ASSERT_NO_FATAL_FAILURE(expect_current(*city)) << "as loaded";

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, c.grid_size - 1);
    std::uniform_int_distribution<std::size_t> kind(0, BuildingKind::ALL.size() - 1);
    std::uniform_int_distribution<int> action(0, 19);
    for (int step = 0; step < 120; ++step) {
      const int chosen = action(random);
      const City::Coordinates at{coordinate(random), coordinate(random)};
      if (chosen < 9) {
        (void)city->construct_at(BuildingKind::ALL[kind(random)].type, at);
      } else if (chosen < 17) {
        (void)city->demolish_at(at);
      } else if (chosen < 19) {
        // The next turn's figures, told before it, are what the turn then does.
        const City::NextTurn next = city->get_next_turn();
        const std::int64_t population = city->get_population();
        const std::int64_t budget = city->get_budget();
        city->move_to_next_turn();
        ASSERT_EQ(city->get_population() - population, next.population_change) << "step " << step;
        ASSERT_EQ(city->get_budget() - budget, next.budget_change) << "step " << step;
      } else {
        Result<std::unique_ptr<City>> reloaded = SaveFile::read_text(SaveFile::text(*city));
        ASSERT_TRUE(reloaded.ok()) << reloaded.error();
        city = std::move(reloaded).value();
      }
      ASSERT_NO_FATAL_FAILURE(expect_current(*city))
          << "after step " << step << " (" << chosen << ") at " << at;
    }
  }
}

// Populations outside 0 to the maximum, negative ones, and ones near the 32-bit limits come only
// from hand-edited files; the first turn brings every home back within its bounds.
INSTANTIATE_TEST_SUITE_P(
    Cities, OutlookTest,
    ::testing::Values(Case{"Playable", 12, 20, 0, 250, false},
                      Case{"FullUpToMaximum", 16, 0, 0, 0, true},
                      Case{"MostlyEmpty", 20, 85, 0, 100, false},
                      Case{"NegativeAndOverMaximum", 12, 15, -3000, 5000, false},
                      Case{"NearThe32BitLimits", 8, 10, INT_MIN / 2, INT_MAX / 2, false},
                      Case{"AtThe32BitLimits", 6, 10, INT_MIN, INT_MAX, false},
                      Case{"ExactlyAtThe32BitLimits",
                           6,
                           10,
                           0,
                           0,
                           false,
                           {INT_MIN, INT_MIN + 1, -1, 0, 1, 50, INT_MAX - 1, INT_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

// The status's change may be a loss that no home can make: an empty House beside a Gold Mine
// wants to lose people it does not have. The next turn's own figure says what really happens.
TEST(NextTurnTest, EmptyHouseBesideAGoldMineLosesNobody) {
  // A Clinic away from both gives the city its growth rate.
  const std::unique_ptr<City> loaded = SmallCity::make(
      4, {{1, 1, Building::HOUSE, 0}, {2, 1, Building::GOLD_MINE}, {3, 3, Building::CLINIC}});
  City& city = *loaded;
  ASSERT_LT(city.get_outlook().population_growth, 0);
  const City::NextTurn next = city.get_next_turn();
  EXPECT_EQ(next.population_change, 0);
  EXPECT_EQ(next.budget_change, city.get_outlook().revenue);
  city.move_to_next_turn();
  EXPECT_EQ(city.get_population(), 0);
}

// A budget at the 32-bit limit stays there: the turn adds nothing to it, whatever the revenue.
TEST(NextTurnTest, BudgetHeldAtTheLimitGainsNothing) {
  Result<std::unique_ptr<City>> loaded = SaveFile::read_text(CityGenerator::save_text([] {
    CityGenerator::Options options;
    options.grid_size = 6;
    options.seed = 5;
    options.empty_percent = 10;
    options.budget = INT_MAX;
    return options;
  }()));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const City& city = *loaded.value();
  ASSERT_GT(city.get_outlook().revenue, 0);
  EXPECT_EQ(city.get_next_turn().budget_change, 0);
}

}  // namespace
