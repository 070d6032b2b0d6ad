// One city and its story: every action through the session leaves the city, its outlook, its
// history, its story turn by turn and its save mark in step, whatever the order of the actions.

#include "CitySession.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "City.h"
#include "CityGenerator.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

using small_city::CLINIC;
using small_city::HOUSE;

// What the session shows of its city must be what the city itself says, read afresh.
void expect_in_step(const CitySession& session) {
  const City& city = session.city();
  EXPECT_EQ(session.outlook().revenue, city.get_outlook().revenue);
  EXPECT_EQ(session.outlook().population_growth, city.get_outlook().population_growth);
  EXPECT_EQ(session.next_turn_figures().population_change, city.get_next_turn().population_change);
  EXPECT_EQ(session.next_turn_figures().budget_change, city.get_next_turn().budget_change);
  ASSERT_FALSE(session.turns().empty());
  EXPECT_EQ(session.turns().back().turn, city.get_turn());
  EXPECT_FALSE(session.drift().has_value());
}

TEST(CitySessionTest, AFoundedCityIsTheSavedOneWithOneTurnInItsStory) {
  CitySession session;
  EXPECT_FALSE(session.has_city());
  EXPECT_FALSE(session.has_unsaved_changes());
  session.found(12);
  ASSERT_TRUE(session.has_city());
  EXPECT_EQ(session.city().get_grid_size(), 12);
  EXPECT_FALSE(session.has_unsaved_changes());
  ASSERT_EQ(session.turns().size(), 1u);
  EXPECT_EQ(session.turns()[0].turn, 1);
  EXPECT_EQ(session.turns()[0].budget, 150);
  EXPECT_FALSE(session.can_undo());
  expect_in_step(session);
}

// The story follows the history: a turn adds its figures, undoing it takes them away, redoing it
// brings back the same, and undoing a build or a demolition leaves the story as it is.
TEST(CitySessionTest, TheStoryFollowsTheHistory) {
  CitySession session;
  session.load(SmallCity::make(10, {{2, 5, HOUSE, 10}, {2, 4, CLINIC}}, 1000));
  ASSERT_EQ(session.next_turn(), 0);
  ASSERT_TRUE(session.construct_at(Building::SILVER_MINE, {3, 5}));
  const int revenue = session.outlook().revenue;
  ASSERT_GT(revenue, 0);
  EXPECT_EQ(session.next_turn(), revenue);
  ASSERT_EQ(session.turns().size(), 3u);
  const TurnFigures last = session.turns().back();
  EXPECT_EQ(last.turn, 3);
  EXPECT_EQ(last.revenue, revenue);
  EXPECT_EQ(last.budget, session.city().get_budget());
  EXPECT_EQ(last.population, session.city().get_population());
  expect_in_step(session);

  const std::optional<CitySession::Change> undone = session.undo();
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(undone->action, CityHistory::Action::TURN);
  EXPECT_EQ(session.turns().size(), 2u);
  expect_in_step(session);
  const std::optional<CitySession::Change> redone = session.redo();
  ASSERT_TRUE(redone.has_value());
  ASSERT_EQ(session.turns().size(), 3u);
  EXPECT_EQ(session.turns().back().revenue, last.revenue);
  EXPECT_EQ(session.turns().back().budget, last.budget);
  EXPECT_EQ(session.turns().back().population, last.population);

  ASSERT_TRUE(session.undo().has_value());  // the turn
  const std::optional<CitySession::Change> mine = session.undo();
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->action, CityHistory::Action::CONSTRUCTION);
  EXPECT_EQ(mine->at.x, 3);
  EXPECT_EQ(mine->at.y, 5);
  EXPECT_EQ(mine->kind->type, Building::SILVER_MINE);
  EXPECT_EQ(session.turns().size(), 2u) << "a build taken back is no turn";
  expect_in_step(session);
  // A new action forgets what could have been redone, turn and all.
  ASSERT_TRUE(session.demolish_at({2, 4}));
  EXPECT_FALSE(session.redo().has_value());
  const std::optional<CitySession::Change> demolition = session.undo();
  ASSERT_TRUE(demolition.has_value());
  EXPECT_EQ(demolition->kind->type, Building::CLINIC) << "read once it stands again";
  expect_in_step(session);
}

// The save mark: the city as loaded or saved; undoing back to it leaves nothing unsaved, and a
// new city replaces the old one with its own history and story.
TEST(CitySessionTest, TheMarkIsTheCityLastLoadedOrSaved) {
  CitySession session;
  session.found(10);
  ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
  EXPECT_TRUE(session.has_unsaved_changes());
  ASSERT_TRUE(session.undo().has_value());
  EXPECT_FALSE(session.has_unsaved_changes());
  ASSERT_TRUE(session.redo().has_value());
  session.next_turn();
  session.saved();
  EXPECT_FALSE(session.has_unsaved_changes());
  ASSERT_TRUE(session.undo().has_value());
  EXPECT_TRUE(session.has_unsaved_changes());

  session.load(SmallCity::make(4, {{0, 0, HOUSE, 7}}, 300, 9));
  EXPECT_FALSE(session.has_unsaved_changes());
  EXPECT_FALSE(session.can_undo());
  EXPECT_FALSE(session.can_redo());
  ASSERT_EQ(session.turns().size(), 1u);
  EXPECT_EQ(session.turns()[0].turn, 9);
  EXPECT_EQ(session.turns()[0].population, 7);
  expect_in_step(session);
}

// Refused actions change nothing: not the city, not the history, not the mark.
TEST(CitySessionTest, ARefusedActionChangesNothing) {
  CitySession session;
  session.load(SmallCity::make(5, {{1, 1, HOUSE, 3}}, 60));
  const std::string before = SaveFile::text(session.city());
  EXPECT_FALSE(session.construct_at(Building::CLINIC, {1, 1})) << "occupied";
  EXPECT_FALSE(session.construct_at(Building::HOSPITAL, {2, 2})) << "too dear";
  EXPECT_FALSE(session.demolish_at({3, 3})) << "empty";
  EXPECT_FALSE(session.undo().has_value());
  EXPECT_FALSE(session.redo().has_value());
  EXPECT_EQ(SaveFile::text(session.city()), before);
  EXPECT_FALSE(session.has_unsaved_changes());
  expect_in_step(session);
}

// Random play on cities at the limits, with a history small enough to drop its oldest records:
// after every action, and every undo back as far as the history goes, the session is in step
// with its city.
TEST(CitySessionTest, StaysInStepThroughRandomPlayAtTheLimits) {
  CityGenerator::Options options;
  options.grid_size = 6;
  options.empty_percent = 30;
  options.budget = INT_MAX - 100;
  options.turn = INT_MAX - 3;
  options.population_choices = {INT_MIN, -1, 0, 40, INT_MAX};
  CityHistory::Limits limits;
  limits.bytes = 4096;  // a few dozen records: the oldest are dropped as play goes on
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    options.seed = seed;
    CitySession session(limits);
    session.load(CityGenerator::city(options));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, options.grid_size - 1);
    std::uniform_int_distribution<int> kind(Building::CLINIC, Building::APARTMENT);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 200; ++step) {
      const City::Coordinates at{coordinate(random), coordinate(random)};
      const int chosen = action(random);
      if (chosen < 4) {
        (void)session.construct_at(static_cast<Building::Type>(kind(random)), at);
      } else if (chosen < 7) {
        (void)session.demolish_at(at);
      } else if (chosen < 8) {
        session.next_turn();
      } else if (chosen < 9) {
        (void)session.undo();
      } else {
        (void)session.redo();
      }
      ASSERT_NO_FATAL_FAILURE(expect_in_step(session)) << "step " << step;
    }
    // Back as far as the history goes; the story never loses the city as it was taken.
    std::size_t undone = 0;
    while (session.undo().has_value()) {
      ++undone;
      ASSERT_NO_FATAL_FAILURE(expect_in_step(session));
    }
    EXPECT_GT(undone, 0u);
    EXPECT_GE(session.turns().size(), 1u);
    EXPECT_LE(session.get_history().bytes(), limits.bytes + 1024);
  }
}

}  // namespace
