// One city and its story: every action through the session leaves the city, its outlook, its
// history, its story turn by turn and its save mark in step, whatever the order of the actions.

#include "CitySession.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityForecast.h"
#include "CityGenerator.h"
#include "LargeText.h"
#include "MapOverlay.h"
#include "PreviewGain.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

using small_city::APARTMENT;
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

// "Unsaved changes" means that the city differs from its file, by what a save writes: the same
// city reached again by other steps is the saved one.
TEST(CitySessionTest, UnsavedChangesAreThoseOfTheCitysContent) {
  struct Case {
    const char* what;
    void (*play)(CitySession&);
    bool unsaved;
  };
  const Case cases[] = {
      {"a build undone and made again",
       [](CitySession& session) {
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
         session.saved();
         ASSERT_TRUE(session.undo());
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
       },
       false},
      {"a turn undone and played again",
       [](CitySession& session) {
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
         (void)session.next_turn();
         session.saved();
         ASSERT_TRUE(session.undo());
         (void)session.next_turn();
       },
       false},
      {"another kind in the same cell",
       [](CitySession& session) {
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
         session.saved();
         ASSERT_TRUE(session.undo());
         ASSERT_TRUE(session.construct_at(Building::SILVER_MINE, {1, 1}));
       },
       true},
      {"the same kind in another cell, for the same price",
       [](CitySession& session) {
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
         session.saved();
         ASSERT_TRUE(session.undo());
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 2}));
       },
       true},
      {"a build and its demolition, paid for",
       [](CitySession& session) {
         ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
         ASSERT_TRUE(session.demolish_at({1, 1}));
       },
       true},
  };
  for (const Case& test : cases) {
    CitySession session;
    session.found(10);
    test.play(session);
    EXPECT_EQ(session.has_unsaved_changes(), test.unsaved) << test.what;
  }
  // A turn that changes nothing, at the turn limit, of an empty city.
  CitySession session;
  session.load(SmallCity::make(4, {}, 300, INT_MAX));
  (void)session.next_turn();
  EXPECT_EQ(session.city().get_turn(), INT_MAX);
  EXPECT_FALSE(session.has_unsaved_changes());
}

// A city loaded with the chart of its story goes on with it; a chart that does not end at the
// city's turn is not the city's, and the story begins with the city.
TEST(CitySessionTest, ALoadedCityGoesOnWithTheChartOfItsStory) {
  const std::vector<TurnFigures> chart = {{1, 0, 150, 0}, {2, 6, 100, 0}, {3, 9, 112, 12}};
  CitySession session;
  session.load(SmallCity::make(10, {{2, 5, HOUSE, 9}}, 112, 3), chart);
  ASSERT_EQ(session.turns().size(), 3u);
  EXPECT_EQ(session.turns()[1].population, 6);
  (void)session.next_turn();
  EXPECT_EQ(session.turns().size(), 4u);
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(session.turns().size(), 3u);
  expect_in_step(session);
  session.load(SmallCity::make(10, {{2, 5, HOUSE, 9}}, 112, 4), chart);
  ASSERT_EQ(session.turns().size(), 1u);
  EXPECT_EQ(session.turns()[0].turn, 4);
}

// The story told again from the oldest state undo reaches, then played into a new session,
// gives back the very session: its city, every state of its history, its chart and its mark;
// and the session told stands where it stood.
TEST(CitySessionTest, AStoryToldAgainGivesBackTheSession) {
  struct Told : CitySession::Teller {
    std::string first;
    std::vector<TurnFigures> chart;
    struct Step {
      CitySession::Change change;
      std::string after;
    };
    std::vector<Step> steps;
    std::vector<std::string> taken_back;
    void begin(const City& city, std::span<const TurnFigures> figures) override {
      first = SaveFile::text(city);
      chart.assign(figures.begin(), figures.end());
    }
    void step(const CitySession::Change& change, const City& city) override {
      steps.push_back({change, SaveFile::text(city)});
    }
    void undone(const City& city) override { taken_back.push_back(SaveFile::text(city)); }
  };
  CitySession session(CityHistory::Limits{100, std::size_t{48} << 20});
  session.load(SmallCity::make(10, {}, 1000000000));
  std::mt19937 random(11);
  // Long enough that the history drops its oldest steps: the story begins after the founding.
  for (int action = 0; action < 400; ++action) {
    const Coordinates at{static_cast<int>(random() % 10), static_cast<int>(random() % 10)};
    switch (action < 300 ? random() % 3 : random() % 6) {
      case 0:
        (void)session.construct_at(BuildingKind::ALL[random() % 6].type, at);
        break;
      case 1:
        (void)session.demolish_at(at);
        break;
      case 2:
        (void)session.next_turn();
        break;
      case 3:
        (void)session.undo();
        break;
      case 4:
        (void)session.redo();
        break;
      default:
        if (random() % 4 == 0) {
          session.saved();
        }
        break;
    }
  }
  ASSERT_TRUE(session.undo() && session.undo() && session.undo());
  session.saved();
  const std::string text = SaveFile::text(session.city());
  const std::size_t back = session.undo_count();
  const std::size_t ahead = session.redo_count();
  ASSERT_GE(back + ahead, 50u);
  ASSERT_GT(ahead, 0u);
  const std::vector<TurnFigures> turns = session.turns();

  Told told;
  ASSERT_TRUE(session.retell(told));
  EXPECT_NE(told.first, SmallCity::save_text(10, {}, 1000000000));
  EXPECT_EQ(SaveFile::text(session.city()), text);
  EXPECT_EQ(session.undo_count(), back);
  EXPECT_EQ(session.redo_count(), ahead);
  EXPECT_EQ(session.turns().size(), turns.size());
  EXPECT_FALSE(session.has_unsaved_changes());
  ASSERT_EQ(told.steps.size(), back + ahead);
  ASSERT_EQ(told.taken_back.size(), ahead);

  CitySession again(CityHistory::Limits{100, std::size_t{48} << 20});
  again.load(SaveFile::read_text(told.first).value(), told.chart);
  for (const Told::Step& step : told.steps) {
    switch (step.change.action) {
      case CityHistory::Action::CONSTRUCTION:
        ASSERT_TRUE(again.construct_at(step.change.kind->type, step.change.at));
        break;
      case CityHistory::Action::DEMOLITION:
        ASSERT_TRUE(again.demolish_at(step.change.at));
        break;
      case CityHistory::Action::TURN:
        (void)again.next_turn();
        break;
    }
    ASSERT_EQ(SaveFile::text(again.city()), step.after);
  }
  for (const std::string& after : told.taken_back) {
    ASSERT_TRUE(again.undo());
    ASSERT_EQ(SaveFile::text(again.city()), after);
  }
  again.saved();
  EXPECT_EQ(SaveFile::text(again.city()), text);
  EXPECT_EQ(again.undo_count(), back);
  EXPECT_EQ(again.redo_count(), ahead);
  ASSERT_EQ(again.turns().size(), turns.size());
  for (std::size_t i = 0; i < turns.size(); ++i) {
    EXPECT_EQ(again.turns()[i].turn, turns[i].turn);
    EXPECT_EQ(again.turns()[i].population, turns[i].population);
    EXPECT_EQ(again.turns()[i].budget, turns[i].budget);
    EXPECT_EQ(again.turns()[i].revenue, turns[i].revenue);
  }
  // Every state the history reaches, the same in both.
  while (session.undo()) {
    ASSERT_TRUE(again.undo());
    ASSERT_EQ(SaveFile::text(again.city()), SaveFile::text(session.city()));
  }
  EXPECT_FALSE(again.can_undo());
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
  EXPECT_SAME_TEXT(SaveFile::text(session.city()), before);
  EXPECT_FALSE(session.has_unsaved_changes());
  expect_in_step(session);
}

// Whether the session holds exactly one action to take back: it takes it back, then can take
// back no other, and does it again to the same city.
void expect_one_action_held(CitySession& session) {
  const std::string before = SaveFile::text(session.city());
  ASSERT_TRUE(session.undo().has_value());
  EXPECT_FALSE(session.can_undo());
  ASSERT_TRUE(session.redo().has_value());
  EXPECT_FALSE(session.can_redo());
  EXPECT_SAME_TEXT(SaveFile::text(session.city()), before);
}

// A session that keeps no undo, as the console's, holds the last action alone however long the
// game, and still tells a saved city from a changed one.
TEST(CitySessionTest, WithoutUndoKeepsOnlyTheLastAction) {
  CitySession session(CityHistory::Limits{0, 0});
  session.load(
      SmallCity::make(6, {{0, 0, HOUSE, 1}, {0, 1, HOUSE, 0}, {5, 5, APARTMENT, 3}}, 100'000));
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    session.next_turn();
    ASSERT_NO_FATAL_FAILURE(expect_one_action_held(session)) << "after a turn";
    ASSERT_TRUE(session.construct_at(Building::CLINIC, {round % 6, 3}) ||
                session.demolish_at({round % 6, 3}));
    ASSERT_NO_FATAL_FAILURE(expect_one_action_held(session)) << "after a build or demolition";
    expect_in_step(session);
  }

  session.saved();
  EXPECT_FALSE(session.has_unsaved_changes());
  session.next_turn();
  session.next_turn();
  EXPECT_TRUE(session.has_unsaved_changes());
  expect_in_step(session);
}

// Random play on cities at the limits, with a history small enough to drop its oldest records:
// after every action, and every undo back as far as the history goes, the session is in step
// with its city. Beside it, a history of the same limits plays the same actions on a copy of the
// city: the session answers every action as that history does and keeps the same city, and that
// history stays within its bytes.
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
    const std::unique_ptr<City> twin_city = CityGenerator::city(options);
    CityHistory twin(*twin_city, limits);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, options.grid_size - 1);
    std::uniform_int_distribution<std::size_t> kind(0, BuildingKind::ALL.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const City::Coordinates at{coordinate(random), coordinate(random)};
      const int chosen = action(random);
      if (chosen < 4) {
        const Building::Type type = BuildingKind::ALL[kind(random)].type;
        EXPECT_EQ(session.construct_at(type, at), twin.construct_at(type, at));
      } else if (chosen < 7) {
        EXPECT_EQ(session.demolish_at(at), twin.demolish_at(at));
      } else if (chosen < 8) {
        session.next_turn();
        twin.move_to_next_turn();
      } else if (chosen < 9) {
        EXPECT_EQ(session.undo().has_value(), twin.undo());
      } else {
        EXPECT_EQ(session.redo().has_value(), twin.redo());
      }
      ASSERT_NO_FATAL_FAILURE(expect_in_step(session));
      EXPECT_EQ(session.can_undo(), twin.can_undo());
      EXPECT_EQ(session.can_redo(), twin.can_redo());
      ASSERT_SAME_TEXT(SaveFile::text(session.city()), SaveFile::text(*twin_city));
    }
    // Back as far as the history goes; the story never loses the city as it was taken.
    std::size_t undone = 0;
    while (session.undo().has_value()) {
      ++undone;
      ASSERT_TRUE(twin.undo());
      ASSERT_NO_FATAL_FAILURE(expect_in_step(session));
    }
    EXPECT_FALSE(twin.can_undo());
    EXPECT_SAME_TEXT(SaveFile::text(session.city()), SaveFile::text(*twin_city));
    EXPECT_GT(undone, 0u);
    EXPECT_GE(session.turns().size(), 1u);
    EXPECT_LE(twin.bytes(), limits.bytes + 1024);
  }
}

// Through random play, what the session knows beyond one cell is its preview's: every overlay's
// figure at every cell, the best cell of each kind and the build the advisor names; and asking
// leaves no trace in the city, its history, its story or its mark.
TEST(CitySessionTest, WhatTheCityKnowsBeyondACellIsItsPreview) {
  CityGenerator::Options options;
  options.grid_size = 8;
  options.empty_percent = 60;
  options.max_population = 20;
  options.budget = 5000;
  CitySession session;
  session.load(CityGenerator::city(options));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, options.grid_size - 1);
  std::uniform_int_distribution<std::size_t> kind(0, BuildingKind::ALL.size() - 1);
  std::uniform_int_distribution<std::size_t> overlay(0, MapOverlay::COUNT - 1);
  std::uniform_int_distribution<int> action(0, 9);
  const CityArea whole = CityArea::whole(session.city());
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step);
    const City::Coordinates at{coordinate(random), coordinate(random)};
    const int chosen = action(random);
    if (chosen < 5) {
      (void)session.construct_at(BuildingKind::ALL[kind(random)].type, at);
    } else if (chosen < 7) {
      (void)session.demolish_at(at);
    } else if (chosen < 9) {
      session.next_turn();
    } else {
      (void)session.undo();
    }
    const std::string text = SaveFile::text(session.city());
    const std::uint64_t changes = session.changes();
    const bool unsaved = session.has_unsaved_changes();
    const std::size_t turns = session.turns().size();

    const MapOverlay::Overlay shown = MapOverlay::overlay(overlay(random));
    const MapOverlay::Figures figures = session.overlay(shown, whole);
    const BestCells::Table best = session.best_cells(whole);
    const CityAdvisor::Advice advice = session.advice(whole);
    for (int x = 0; x < options.grid_size; ++x) {
      for (int y = 0; y < options.grid_size; ++y) {
        if (shown.layer == MapOverlay::Layer::BUILD && session.city().is_empty_at(x, y)) {
          ASSERT_EQ(figures.at({x, y}), previewed_gain(session.preview_at({x, y}), *shown.kind))
              << shown.kind->name << " at " << x << "," << y;
        }
      }
    }
    for (std::size_t k = 0; k < best.size(); ++k) {
      if (best[k].found) {
        EXPECT_EQ(best[k].found->gain,
                  previewed_gain(session.preview_at(best[k].found->at), *best[k].kind))
            << best[k].kind->name;
      }
    }
    if (advice.help) {
      EXPECT_EQ(advice.help->found->gain,
                previewed_gain(session.preview_at(advice.help->found->at), *advice.help->kind));
    }
    ASSERT_EQ(SaveFile::text(session.city()), text);
    ASSERT_FALSE(session.city().drift().has_value());
    EXPECT_EQ(session.changes(), changes);
    EXPECT_EQ(session.has_unsaved_changes(), unsaved);
    EXPECT_EQ(session.turns().size(), turns);
    ASSERT_NO_FATAL_FAILURE(expect_in_step(session));
  }
}

// The figures a real action leaves, read afresh from a copy of the city that took it.
City::Figures figures_after(const std::string& save_text, const City::Coordinates& at,
                            const BuildingKind* built) {
  Result<std::unique_ptr<City>> copy = SaveFile::read_text(save_text);
  EXPECT_TRUE(copy);
  City& city = *copy.value();
  const bool done = built != nullptr ? city.construct_at(built->type, at) : city.demolish_at(at);
  EXPECT_TRUE(done);
  return small_city::figures_of(city);
}

// The preview of every action on every cell is what the action really gives: the build of each
// kind on an empty cell, neighbours' changes and all, and the demolition of a building. Trying
// them leaves no trace: not in the save text, nor in any running figure (the recount agrees),
// nor in the history, the story or the mark; and the session plays on as before. Cities in play,
// and one loaded with populations far outside what play makes, whose outlook the city sums
// building by building.
TEST(CitySessionTest, APreviewIsWhatTheActionGivesAndLeavesNoTrace) {
  CityGenerator::Options options;
  options.grid_size = 6;
  options.empty_percent = 45;
  options.budget = 100000;
  options.populations_up_to_maximum = true;
  std::vector<CityGenerator::Options> cities;
  options.seed = 5;
  cities.push_back(options);
  options.populations_up_to_maximum = false;
  options.population_choices = {-3000, 0, 7, 5000};
  cities.push_back(options);
  for (const CityGenerator::Options& chosen : cities) {
    SCOPED_TRACE(::testing::Message() << "seed " << chosen.seed);
    const std::string text = CityGenerator::save_text(chosen);
    CitySession session;
    session.load(SaveFile::read_text(text).value());
    const City& city = session.city();
    for (int x = 0; x < chosen.grid_size; ++x) {
      for (int y = 0; y < chosen.grid_size; ++y) {
        const City::Coordinates at{x, y};
        SCOPED_TRACE(::testing::Message() << "at " << at);
        const CitySession::Preview preview = session.preview_at(at);
        EXPECT_EQ(preview.now, small_city::figures_of(city));
        EXPECT_EQ(preview.on_building, city.get_kind_at(at) != nullptr);
        if (preview.on_building) {
          EXPECT_EQ(preview.demolished, figures_after(text, at, nullptr));
        } else {
          for (std::size_t i = 0; i < BuildingKind::ALL.size(); ++i) {
            EXPECT_EQ(preview.built[i], figures_after(text, at, &BuildingKind::ALL[i]))
                << BuildingKind::ALL[i].name;
          }
        }
        ASSERT_SAME_TEXT(SaveFile::text(city), text);
        ASSERT_FALSE(city.drift().has_value());
      }
    }
    EXPECT_FALSE(session.can_undo());
    EXPECT_FALSE(session.has_unsaved_changes());
    EXPECT_EQ(session.turns().size(), 1u);
    expect_in_step(session);
    // The history knows only the actions: undoing one after all those trials gives the city
    // back as it was loaded.
    ASSERT_TRUE(session.demolish_at({0, 0}) || session.construct_at(Building::HOUSE, {0, 0}));
    (void)session.preview_at({0, 0});
    ASSERT_TRUE(session.undo().has_value());
    EXPECT_SAME_TEXT(SaveFile::text(city), text);
    EXPECT_FALSE(session.has_unsaved_changes());
    expect_in_step(session);
  }
}

// A build the budget cannot pay is still previewed, with the budget it would leave; the others
// figures are the build's own.
TEST(CitySessionTest, APreviewShowsWhatTheBudgetCannotPay) {
  CitySession session;
  session.load(SmallCity::make(5, {{1, 2, HOUSE, 10}, {2, 1, CLINIC}}, 60));
  const CitySession::Preview preview = session.preview_at({2, 2});
  const City::Figures& hospital = preview.built[Building::HOSPITAL - 1];
  EXPECT_EQ(hospital.budget, 60 - 500);
  // Beside the Clinic, the Hospital adds 180 and the Clinic loses 30 of its 60.
  EXPECT_EQ(hospital.growth_rate, preview.now.growth_rate + 180 - 30);
  EXPECT_EQ(preview.built[Building::CLINIC - 1].budget, 10);
  EXPECT_EQ(session.city().get_budget(), 60);
  expect_in_step(session);
}

// On a city too large to sum building by building whose running figures cannot give the
// outlook, a preview leaves the outlook unknown rather than visit every building.
TEST(CitySessionTest, APreviewOfALargeOddCityLeavesTheOutlookUnknown) {
  CityGenerator::Options options;
  options.grid_size = 201;  // more than City::CHECKED_CELLS cells
  options.empty_percent = 50;
  options.population_choices = {-3000, 5000};
  CitySession session;
  session.load(CityGenerator::city(options));
  const City& city = session.city();
  ASSERT_GT(static_cast<std::size_t>(city.get_grid_size()) * city.get_grid_size(),
            City::CHECKED_CELLS);
  City::Coordinates empty{0, 0};
  while (!city.is_empty_at(empty)) {
    ++empty.y;
  }
  const CitySession::Preview preview = session.preview_at(empty);
  EXPECT_FALSE(preview.built[Building::SILVER_MINE - 1].outlook.has_value());
  EXPECT_EQ(preview.built[Building::SILVER_MINE - 1].growth_rate, preview.now.growth_rate);
  EXPECT_TRUE(preview.now.outlook.has_value());
}

#ifdef CITY_CHECK_FIGURES
// A city of full Houses, with an empty cell among every five: each House holds its maximum,
// which leaves it no room to grow.
std::unique_ptr<City> city_of_full_houses(int size) {
  std::vector<SmallCity::Placed> houses;
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      if ((x + 2 * y) % 5 != 0) {
        houses.push_back({x, y, HOUSE, 0});
      }
    }
  }
  const std::unique_ptr<City> empty_homes = SmallCity::make(size, houses, 1'000'000);
  for (SmallCity::Placed& house : houses) {
    house.population = empty_homes->get_at(house.x, house.y)->get_max_population();
  }
  return SmallCity::make(size, houses, 1'000'000);
}
#endif

// Every action costs what it touches: the outlook and the next turn that the session reads after
// it, and each preview, come from the running totals, without a pass over every building, in a
// city of full homes as in any other. (A turn visits every building by itself; what follows it
// does not.) A city with a home beyond its maximum is read building by building: that shows the
// count counts.
TEST(CitySessionTest, ActionsOnACityOfFullHomesNeverVisitEveryBuilding) {
#ifdef CITY_CHECK_FIGURES
  constexpr int SIZE = 40;
  CitySession session;
  session.load(city_of_full_houses(SIZE));
  const std::uint64_t before = CityForecast::summed_passes();
  session.next_turn();
  ASSERT_TRUE(session.undo());
  ASSERT_TRUE(session.redo());
  std::vector<City::Coordinates> empty_cells;
  for (int x = 0; x < SIZE; ++x) {
    for (int y = 0; y < SIZE; ++y) {
      if (session.city().is_empty_at(x, y)) {
        empty_cells.push_back({x, y});
      }
    }
  }
  ASSERT_GE(empty_cells.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    // The empty cells, one after another; each kind in turn.
    const City::Coordinates at = empty_cells[static_cast<std::size_t>(i)];
    const Building::Type kind = small_city::ALL_TYPES[static_cast<std::size_t>(i) % 6];
    ASSERT_TRUE(session.construct_at(kind, at)) << at;
    session.preview_at({at.x, (at.y + 1) % SIZE});
    ASSERT_TRUE(session.demolish_at(at)) << at;
    if (i % 50 == 0) {
      ASSERT_TRUE(session.undo());
      ASSERT_TRUE(session.redo());
    }
  }
  EXPECT_EQ(CityForecast::summed_passes() - before, 0u)
      << "an action read the city building by building";

  // Loaded beyond its maximum, as only a file or a demolition beside a full home gives it.
  session.load(SmallCity::make(SIZE, {{3, 3, HOUSE, 1000}, {3, 4, HOUSE, 10}}, 1000));
  const std::uint64_t overfull = CityForecast::summed_passes();
  ASSERT_TRUE(session.construct_at(Building::CLINIC, {20, 20}));
  EXPECT_GT(CityForecast::summed_passes(), overfull);
#else
  GTEST_SKIP() << "only the checking builds count the passes over every building";
#endif
}

}  // namespace
