// Undo and redo: every state a city passes through is kept as its save text, and each undo or
// redo must give back the very text of the state it returns to.
#include "CityHistory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CityGenerator.h"
#include "FigureCheck.h"
#include "HistoryRecount.h"
#include "LargeText.h"
#include "Result.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

using namespace small_city;

// A city played through a history, with the save text of every state along its line of play.
class Played {
 public:
  explicit Played(std::unique_ptr<City> played, CityHistory::Limits limits = {})
      : city(std::move(played)), history(*city, limits), texts{SaveFile::text(*city)} {}

  void did(bool changed) {
    if (changed) {
      texts.resize(at + 1);
      texts.push_back(SaveFile::text(*city));
      ++at;
    }
    check();
  }
  void build(Building::Type type, int x, int y) { did(history.construct_at(type, {x, y})); }
  void demolish(int x, int y) { did(history.demolish_at({x, y})); }
  void turn() {
    history.move_to_next_turn();
    did(true);
  }
  void undo() {
    const bool expected = at > 0 && history.can_undo();
    EXPECT_EQ(history.undo(), expected);
    at -= expected ? 1 : 0;
    check();
  }
  void redo() {
    const bool expected = at + 1 < texts.size();
    EXPECT_EQ(history.redo(), expected);
    at += expected ? 1 : 0;
    check();
  }
  // The city is the state it should be in, and its outlook the one a fresh load of it has.
  void check() const {
    const std::string text = SaveFile::text(*city);
    EXPECT_EQ(first_difference(texts[at], text), "");
    Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const City::Outlook kept = city->get_outlook();
    const City::Outlook fresh = loaded.value()->get_outlook();
    EXPECT_EQ(kept.revenue, fresh.revenue);
    EXPECT_EQ(kept.population_growth, fresh.population_growth);
    EXPECT_EQ(city->get_population(), loaded.value()->get_population());
    EXPECT_EQ(city->get_population_growth_rate(), loaded.value()->get_population_growth_rate());
    EXPECT_EQ(city->get_max_population(), loaded.value()->get_max_population());
  }

  std::unique_ptr<City> city;
  CityHistory history;
  std::vector<std::string> texts;
  std::size_t at = 0;
};

// One step of a scripted game: b(uild) with a kind, d(emolish), t(urn), u(ndo), r(edo).
struct Step {
  char what;
  int x = 0;
  int y = 0;
  Building::Type type = HOUSE;
};

void play(Played& game, const Step& step) {
  switch (step.what) {
    case 'b':
      return game.build(step.type, step.x, step.y);
    case 'd':
      return game.demolish(step.x, step.y);
    case 't':
      return game.turn();
    case 'u':
      return game.undo();
    case 'r':
      return game.redo();
  }
  FAIL() << "no such step " << step.what;
}

struct Script {
  const char* name;
  std::vector<SmallCity::Placed> city;
  std::vector<Step> steps;
};

class CityHistoryScriptTest : public ::testing::TestWithParam<Script> {};

TEST_P(CityHistoryScriptTest, EveryUndoAndRedoGivesBackTheSaveText) {
  Played game(SmallCity::make(6, GetParam().city, 2000, 3));
  ASSERT_NE(game.city, nullptr);
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i << " " << GetParam().steps[i].what);
    ASSERT_NO_FATAL_FAILURE(play(game, GetParam().steps[i]));
  }
}

const Step UNDO{'u'};
const Step REDO{'r'};
const Step TURN{'t'};

INSTANTIATE_TEST_SUITE_P(
    Scripts, CityHistoryScriptTest,
    ::testing::Values(
        Script{"BuildUndoRedo", {}, {{'b', 1, 1, HOUSE}, UNDO, REDO, UNDO, UNDO, REDO, REDO}},
        Script{"DemolishAGrownHomeAndUndo",
               {{2, 2, HOUSE, 37}, {2, 3, CLINIC}, {3, 2, GOLD}},
               {{'d', 2, 2}, UNDO, REDO, UNDO, {'d', 3, 2}, UNDO, TURN, UNDO}},
        Script{"TurnsUndoneAndRedone",
               {{2, 2, HOUSE, 10}, {2, 3, HOSPITAL}, {1, 2, APARTMENT, 3}, {3, 2, SILVER}},
               {TURN, TURN, TURN, UNDO, UNDO, REDO, UNDO, UNDO, REDO, REDO, REDO, REDO}},
        Script{"ANewActionDropsTheRedos",
               {{0, 0, CLINIC}},
               {{'b', 0, 1, HOUSE}, TURN, UNDO, UNDO, {'b', 1, 0, APARTMENT}, REDO, UNDO, REDO}},
        Script{"RefusalsAreNotRemembered",
               {{0, 0, CLINIC}},
               {{'b', 0, 0, HOUSE}, {'d', 5, 5}, {'b', 0, 1, HOSPITAL}, UNDO, UNDO, REDO}},
        // A turn brings populations a file gave beyond a home's bounds back within them; taking
        // it back gives them back as the file had them.
        Script{"PopulationsBeyondTheBounds",
               {{0, 0, HOUSE, 2000000000},
                {1, 0, CLINIC},
                {0, 1, APARTMENT, -500},
                {1, 1, GOLD},
                {5, 5, HOUSE, INT_MIN}},
               {TURN, UNDO, REDO, UNDO, {'d', 1, 0}, UNDO, TURN, TURN, UNDO, UNDO}},
        Script{"AHomeLeftAboveItsMaximum",
               {{2, 2, HOUSE, 100}, {2, 3, HOUSE, 100}, {1, 2, CLINIC}},
               {{'d', 2, 3}, TURN, UNDO, UNDO, REDO, REDO}},
        Script{"UndoOnAFreshHistory", {{0, 0, HOUSE, 5}}, {UNDO, REDO, TURN, REDO, UNDO, UNDO}}),
    [](const auto& info) { return std::string(info.param.name); });

// Long random chains on generated cities, some with populations only a file gives.
TEST(CityHistoryTest, RandomChainsGiveBackEveryState) {
  for (const auto& [min_population, max_population] :
       {std::pair{0, 250}, std::pair{-1000, 4000}, std::pair{INT_MIN, INT_MAX}}) {
    SCOPED_TRACE(::testing::Message()
                 << "populations " << min_population << " to " << max_population);
    CityGenerator::Options options;
    options.grid_size = 9;
    options.seed = static_cast<std::uint32_t>(max_population);
    options.min_population = min_population;
    options.max_population = max_population;
    options.budget = 5000;
    Played game(CityGenerator::city(options));
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int> coordinate(0, options.grid_size - 1);
    std::uniform_int_distribution<std::size_t> kind(0, BuildingKind::ALL.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    for (int i = 0; i < 150; ++i) {
      const int chosen = action(random);
      const int x = coordinate(random);
      const int y = coordinate(random);
      SCOPED_TRACE(::testing::Message() << "step " << i << " (" << chosen << ")");
      if (chosen < 3) {
        ASSERT_NO_FATAL_FAILURE(game.build(BuildingKind::ALL[kind(random)].type, x, y));
      } else if (chosen < 5) {
        ASSERT_NO_FATAL_FAILURE(game.demolish(x, y));
      } else if (chosen < 6) {
        ASSERT_NO_FATAL_FAILURE(game.turn());
      } else if (chosen < 8) {
        ASSERT_NO_FATAL_FAILURE(game.undo());
      } else {
        ASSERT_NO_FATAL_FAILURE(game.redo());
      }
    }
  }
}

TEST(CityHistoryTest, MarkFollowsTheUndo) {
  City city(10);
  CityHistory history(city);
  history.mark();
  ASSERT_TRUE(history.construct_at(Building::HOUSE, {1, 1}));
  EXPECT_FALSE(history.at_mark());
  ASSERT_TRUE(history.undo());
  EXPECT_TRUE(history.at_mark()) << "undone back to the saved city";
  ASSERT_TRUE(history.redo());
  EXPECT_FALSE(history.at_mark());
  history.mark();
  ASSERT_TRUE(history.undo());
  EXPECT_FALSE(history.at_mark());
  // The same building again is a new state: the marked one was dropped with the redo.
  ASSERT_TRUE(history.construct_at(Building::HOUSE, {1, 1}));
  EXPECT_FALSE(history.at_mark());
  ASSERT_TRUE(history.undo());
  ASSERT_FALSE(history.redo() && history.at_mark());
}

TEST(CityHistoryTest, KeepsTheLastActionsAndTheLastTurns) {
  std::unique_ptr<City> built = SmallCity::make(20, {}, 1000000);
  City& city = *built;
  CityHistory::Limits limits;
  limits.actions = CityHistory::MIN_ACTIONS;
  CityHistory history(city, limits);
  auto build_or_demolish = [&](int times) {
    for (int i = 0; i < times; ++i) {
      const City::Coordinates at{i % 20, i / 20 % 20};
      ASSERT_TRUE(history.construct_at(Building::CLINIC, at) || history.demolish_at(at));
    }
  };
  ASSERT_NO_FATAL_FAILURE(build_or_demolish(150));
  EXPECT_EQ(history.undo_count(), CityHistory::MIN_ACTIONS);
  for (int i = 0; i < 15; ++i) {
    history.move_to_next_turn();
  }
  EXPECT_EQ(history.undo_count(), CityHistory::MIN_ACTIONS);
  // Past the limit of actions, the last MIN_TURNS turns stay, and so does every action after
  // them: an undo cannot skip an action.
  ASSERT_NO_FATAL_FAILURE(build_or_demolish(300));
  std::size_t turns = 0;
  std::size_t actions = 0;
  while (history.can_undo()) {
    turns += history.next_undo().action == CityHistory::Action::TURN ? 1 : 0;
    ++actions;
    ASSERT_TRUE(history.undo());
  }
  EXPECT_EQ(turns, CityHistory::MIN_TURNS);
  EXPECT_EQ(actions, 300 + CityHistory::MIN_TURNS);
  EXPECT_EQ(city.get_turn(), City::FIRST_TURN + 5);
}

// What a turn keeps of each home it changed, read back as it was noted: the cell, and what the
// home held before, told from what it holds after and its maximum. A home that filled up or
// emptied a few cells from the last takes one byte; the most any takes is MOST_BYTES_A_HOME.
TEST(HomeChangesTest, ReadsBackEveryHomeAsItWas) {
  struct Case {
    std::uint32_t cell;
    int before;
    int after;
    int max_population;
    std::size_t bytes;
  };
  const Case cases[] = {
      {3, 0, 40, 50, 1},              // filled from nobody
      {5, 50, 0, 50, 1},              // emptied from its maximum
      {9, 20, 35, 50, 2},             // from another number: the change follows
      {2, 250, 100, 250, 1},          // a step back, to the first home of the next kind
      {40, 500, 30, 500, 2},          // a longer step
      {999'999, INT_MIN, 0, 250, 9},  // a hand-edited population, far away
      {1, INT_MAX, 1250, 1250, 9},    // the other end, and all the way back
      {2, -5, 0, 50, 2},              // below nobody
      {4, 70, 50, 50, 2},             // above its maximum
      {1'000'000, 0, 0, 0, 4},        // nobody and its maximum at once
  };
  HomeChanges changes;
  changes.reserve(std::size(cases));
  const std::size_t room = changes.capacity();
  EXPECT_GE(room, std::size(cases) * HomeChanges::MOST_BYTES_A_HOME);
  std::size_t bytes = 0;
  for (const Case& c : cases) {
    changes.note(c.cell, c.before, c.after, c.max_population);
    bytes += c.bytes;
    EXPECT_EQ(changes.bytes(), bytes) << "the home at " << c.cell;
    EXPECT_LE(c.bytes, HomeChanges::MOST_BYTES_A_HOME);
  }
  EXPECT_EQ(changes.capacity(), room) << "noting a home took more room than was reserved";
  HomeChanges::Reader reader(changes);
  for (const Case& c : cases) {
    const std::optional<HomeChanges::Home> home = reader.next();
    ASSERT_TRUE(home.has_value()) << "the home at " << c.cell;
    EXPECT_EQ(home->cell, c.cell);
    EXPECT_EQ(home->before(c.after, c.max_population), c.before) << "the home at " << c.cell;
  }
  EXPECT_FALSE(reader.next().has_value());
  changes.shrink_to_fit();
  EXPECT_EQ(changes.capacity(), bytes);
}

// A large full city, whose turns each change most of its homes: the history keeps within its
// bytes by dropping its oldest turns, and a turn keeps little more than its changed homes.
// The history's judge recounts the turns and the memory its records hold, then holds the city to
// the one the history first reached there and, at the mark, to the marked one; the verdict names
// the first that differs, with both values.
TEST(HistoryRecountTest, TheFirstFigureThatDiffersIsNamed) {
  std::deque<HistoryRecord> records(3);
  records[1].step.action = HistoryRecord::Action::TURN;
  std::size_t bytes = 0;
  for (const HistoryRecord& record : records) {
    bytes += record.bytes();
  }
  using Fingerprints = HistoryRecount::Fingerprints;
  const struct {
    HistoryRecount::Kept kept;
    std::optional<Fingerprints> fingerprints;
    std::optional<std::string> figure;
    std::int64_t kept_value = 0;
    std::int64_t recounted_value = 0;
  } cases[] = {
      {{1, bytes}, std::nullopt, std::nullopt},
      {{1, bytes}, Fingerprints{7, 7, 7}, std::nullopt},
      {{1, bytes}, Fingerprints{7, 7, std::nullopt}, std::nullopt},
      {{2, bytes}, Fingerprints{7, 7, 7}, "the turns the history holds", 2, 1},
      {{1, bytes + 1},
       std::nullopt,
       "the memory the history takes",
       static_cast<std::int64_t>(bytes + 1),
       static_cast<std::int64_t>(bytes)},
      {{1, bytes},
       Fingerprints{7, 8, 7},
       "the fingerprint of the city the history stands at",
       8,
       7},
      {{1, bytes}, Fingerprints{7, 7, 9}, "the fingerprint of the city at the save mark", 9, 7},
      // Fingerprints are told apart, not ordered: shown as signed numbers.
      {{1, bytes},
       Fingerprints{~std::uint64_t{0}, 1, std::nullopt},
       "the fingerprint of the city the history stands at",
       1,
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure.value_or("none"));
    const std::optional<FigureDrift> drift =
        HistoryRecount(records, c.kept, c.fingerprints).drift();
    ASSERT_EQ(drift.has_value(), c.figure.has_value());
    if (drift) {
      EXPECT_EQ(drift->figure, *c.figure);
      EXPECT_EQ(drift->kept, c.kept_value);
      EXPECT_EQ(drift->recounted, c.recounted_value);
    }
  }
}

TEST(CityHistoryTest, StaysWithinItsBytes) {
  CityGenerator::Options options;
  options.grid_size = 200;
  options.empty_percent = 0;
  options.min_population = 0;
  options.max_population = 0;
  // The limit holds three of the first turn's records.
  std::size_t first_turn = 0;
  {
    std::unique_ptr<City> trial = CityGenerator::city(options);
    CityHistory history(*trial);
    history.move_to_next_turn();
    first_turn = history.bytes();
  }
  std::unique_ptr<City> city = CityGenerator::city(options);
  CityHistory::Limits limits;
  limits.bytes = 3 * first_turn + first_turn / 2;
  CityHistory history(*city, limits);
  const std::string first = SaveFile::text(*city);
  std::size_t largest_turn = 0;
  for (int turn = 0; turn < 12; ++turn) {
    const std::size_t before = history.bytes();
    history.move_to_next_turn();
    // Dropping the oldest turns can leave the history smaller than before this one.
    largest_turn = std::max(largest_turn, std::max(history.bytes(), before) - before);
    EXPECT_LE(history.bytes(), limits.bytes);
  }
  // Every home held nobody before the first turn and most are full after it: each changed home
  // takes about a byte, and the city's homes are fewer than its cells.
  const std::size_t cells = 200 * 200;
  EXPECT_LE(largest_turn, 1024 + cells);
  EXPECT_GT(largest_turn, cells / 10) << "the homes grew";
  EXPECT_LE(history.undo_count(), 3u);
  EXPECT_GT(history.undo_count(), 0u);
  while (history.undo()) {
  }
  EXPECT_NE(first_difference(first, SaveFile::text(*city)), "") << "the oldest turns are gone";
}

// The history played past its limits. Each case plays `rounds` of a turn, its undo and a build
// (which drops the redo branch holding the turn), then `turns` turns, then `actions` builds or
// demolitions, with the history keeping at most `kept` actions; then it undoes all it can. Every
// undo must give back the very city it returns to, the turns that can be undone must be the ones
// promised, and the history may say that it is back at the saved city only when it is.
struct LimitCase {
  const char* name;
  int rounds;
  int turns;
  int actions;
  std::size_t kept;
  std::size_t undoable;
  std::size_t undoable_turns;
  bool back_at_mark;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class CityHistoryLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CityHistoryLimitTest, UndoesWhatItPromisesAndKnowsTheSavedCity) {
  const LimitCase& c = GetParam();
  CityHistory::Limits limits;
  limits.actions = c.kept;
  Played game(SmallCity::make(20, {{5, 5, HOUSE, 20}, {5, 6, CLINIC}}, 1000000), limits);
  game.history.mark();
  int cell = 0;
  const auto build_or_demolish = [&] {
    const int x = cell % 20;
    const int y = 10 + cell / 20 % 10;
    ++cell;
    if (game.history.construct_at(Building::CLINIC, {x, y})) {
      game.did(true);
    } else {
      game.demolish(x, y);
    }
  };
  for (int round = 0; round < c.rounds; ++round) {
    game.turn();
    game.undo();
    build_or_demolish();
  }
  for (int turn = 0; turn < c.turns; ++turn) {
    game.turn();
  }
  for (int action = 0; action < c.actions; ++action) {
    build_or_demolish();
  }
  std::size_t undone = 0;
  std::size_t turns = 0;
  while (game.history.can_undo()) {
    turns += game.history.next_undo().action == CityHistory::Action::TURN ? 1 : 0;
    ++undone;
    game.undo();
  }
  EXPECT_EQ(undone, c.undoable);
  EXPECT_EQ(turns, c.undoable_turns);
  EXPECT_EQ(game.history.at_mark(), c.back_at_mark);
  EXPECT_EQ(game.history.at_mark(), SaveFile::text(*game.city) == game.texts[0])
      << "the history says it is at the saved city exactly when it is";
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CityHistoryLimitTest,
    ::testing::Values(
        // Nothing is dropped: everything is undone, back to the saved city.
        LimitCase{"WithinTheLimits", 3, 4, 10, 1000, 3 + 4 + 10, 4, true},
        // The oldest actions are dropped: the saved city is out of reach.
        LimitCase{"MoreActionsThanKept", 0, 0, 150, CityHistory::MIN_ACTIONS,
                  CityHistory::MIN_ACTIONS, 0, false},
        // Past the limit of actions, the last MIN_TURNS turns stay with every action after them.
        LimitCase{"MoreTurnsThanKept", 0, 15, 120, CityHistory::MIN_ACTIONS, 10 + 120, 10, false},
        // Turns in dropped redo branches count no more: the last ten turns all stay.
        LimitCase{"RedoBranchesHeldTurns", 5, 10, 100, CityHistory::MIN_ACTIONS, 10 + 100, 10,
                  false},
        // The oldest record dropped is a build of a round: the city before it is out of reach.
        LimitCase{"RedoBranchesThenJustPastTheLimit", 5, 0, 96, CityHistory::MIN_ACTIONS,
                  CityHistory::MIN_ACTIONS, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A step of an undo or a redo that the city refuses, which it does only when the city changed
// behind the history's back: the history never counts it as done. The checking builds stop at
// once, naming the step; elsewhere the history gives false, forgets its records, which no
// longer describe the city, and no longer says the city is the saved one.
struct Refusal {
  const char* name;
  std::vector<SmallCity::Placed> city;
  // The history's actions, then what changes the city behind its back.
  void (*play)(City& city, CityHistory& history);
  // Whether the undo is refused; otherwise the redo.
  bool undo;
  // The step the checking builds name.
  const char* named;
};

void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.name;
}

class CityHistoryRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CityHistoryRefusalTest, CountsNothingAsDone) {
  const Refusal& c = GetParam();
  const std::unique_ptr<City> city = SmallCity::make(6, c.city, 1000);
  CityHistory history(*city);
  history.mark();
  ASSERT_NO_FATAL_FAILURE(c.play(*city, history));
  const std::string before = SaveFile::text(*city);
  if constexpr (CHECKS_FIGURES) {
    EXPECT_DEATH((void)(c.undo ? history.undo() : history.redo()),
                 std::string("a step that cannot fail was refused: ") + c.named);
  } else {
    EXPECT_FALSE(c.undo ? history.undo() : history.redo());
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());
    EXPECT_FALSE(history.at_mark());
    EXPECT_SAME_TEXT(SaveFile::text(*city), before);
    // The history goes on from the city as it stands.
    ASSERT_TRUE(history.construct_at(CLINIC, {5, 5}));
    ASSERT_TRUE(history.undo());
    EXPECT_SAME_TEXT(SaveFile::text(*city), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CityHistoryRefusalTest,
    ::testing::Values(Refusal{"UndoOfABuildWhoseBuildingIsGone",
                              {},
                              [](City& city, CityHistory& history) {
                                ASSERT_TRUE(history.construct_at(HOUSE, {1, 1}));
                                ASSERT_TRUE(city.demolish_at({1, 1}));
                              },
                              true,
                              "undoing the build at \\(1,1\\)"},
                      Refusal{"UndoOfADemolitionWhoseCellIsBuilt",
                              {{1, 1, HOUSE, 20}},
                              [](City& city, CityHistory& history) {
                                ASSERT_TRUE(history.demolish_at({1, 1}));
                                ASSERT_TRUE(city.construct_at(CLINIC, {1, 1}));
                              },
                              true,
                              "undoing the demolition at \\(1,1\\)"},
                      // The House beside the Clinic grows in the turn; then it is gone.
                      Refusal{"UndoOfATurnWhoseHomeIsGone",
                              {{1, 1, HOUSE, 0}, {1, 2, CLINIC}},
                              [](City& city, CityHistory& history) {
                                history.move_to_next_turn();
                                ASSERT_GT(city.get_population(), 0);
                                ASSERT_TRUE(city.demolish_at({1, 1}));
                              },
                              true,
                              "undoing the turn"},
                      Refusal{"RedoOfABuildWhoseCellIsBuilt",
                              {},
                              [](City& city, CityHistory& history) {
                                ASSERT_TRUE(history.construct_at(HOUSE, {1, 1}));
                                ASSERT_TRUE(history.undo());
                                ASSERT_TRUE(city.construct_at(CLINIC, {1, 1}));
                              },
                              false,
                              "redoing the build at \\(1,1\\)"},
                      Refusal{"RedoOfADemolitionWhoseBuildingIsGone",
                              {{1, 1, HOUSE, 20}},
                              [](City& city, CityHistory& history) {
                                ASSERT_TRUE(history.demolish_at({1, 1}));
                                ASSERT_TRUE(history.undo());
                                ASSERT_TRUE(city.demolish_at({1, 1}));
                              },
                              false,
                              "redoing the demolition at \\(1,1\\)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
