// The city keeps its totals from one query to the next and its buildings keep their neighbour
// counts from one link to the next. Here every figure of random cities is checked against the
// game's rules worked out from scratch, straight from the grid, after every step of play: a
// total or a count that was not brought up to date after a change shows as a difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "City.h"
#include "CityGenerator.h"
#include "KindFacts.h"
#include "NeighborCells.h"
#include "SaveFile.h"
#include "SmallCity.h"

namespace {

constexpr int INT_LOW = std::numeric_limits<int>::min();
constexpr int INT_HIGH = std::numeric_limits<int>::max();

// Every figure is a 32-bit int worked out in 64 bits: past the limits it stays at the limit.
int clamp32(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_LOW, INT_HIGH));
}

bool is_health(int kind) {
  return kind == Building::CLINIC || kind == Building::HOSPITAL;
}
bool is_residential(int kind) {
  return kind == Building::HOUSE || kind == Building::APARTMENT;
}

// What a build costs is a fact of the kind's row, not a rule this model follows.
int price_of(int kind) {
  return KindFacts::of(static_cast<Building::Type>(kind)).price;
}

// What the test itself knows of a city: the kind of every cell (0 when empty) and the
// population of every home, column by column, with the budget and the turn. It is kept up to
// date by the rules below, never by reading the city.
struct Model {
  int size = 0;
  int budget = 0;
  int turn = 0;
  std::vector<int> kind;
  std::vector<int> population;

  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(size) +
           static_cast<std::size_t>(y);
  }
  bool inside(int x, int y) const { return x >= 0 && x < size && y >= 0 && y < size; }
};

// The model of a save file's text, read here number by number.
Model parse(const std::string& text) {
  std::istringstream in(text);
  Model model;
  in >> model.size >> model.budget >> model.turn;
  const std::size_t cells = static_cast<std::size_t>(model.size) * model.size;
  model.kind.assign(cells, 0);
  model.population.assign(cells, 0);
  for (std::size_t i = 0; i < cells; ++i) {
    in >> model.kind[i];
    if (is_residential(model.kind[i])) {
      in >> model.population[i];
    }
  }
  EXPECT_FALSE(in.fail()) << "the generated text is cut short";
  return model;
}

// The figures of one cell by the rules.
struct CellFigures {
  int health_neighbors = 0;
  int residential_neighbors = 0;
  int gold_mine_neighbors = 0;
  int neighbor_population = 0;
  int revenue = 0;
  int population = 0;
  int max_population = 0;
  int growth = 0;
  int contribution = 0;
};

struct Expected {
  std::vector<CellFigures> cells;
  int revenue = 0;
  int population = 0;
  int max_population = 0;
  int growth = 0;
  int growth_rate = 0;
};

// Works out every figure from the kinds and populations alone.
Expected work_out(const Model& m) {
  Expected e;
  e.cells.resize(m.kind.size());
  // Neighbour counts, from the four cells around.
  for (int x = 0; x < m.size; ++x) {
    for (int y = 0; y < m.size; ++y) {
      const std::size_t i = m.index(x, y);
      if (m.kind[i] == 0) {
        continue;
      }
      CellFigures& c = e.cells[i];
      std::int64_t around = 0;
      const std::array<std::array<int, 2>, 4> next{
          {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
      for (const auto& [nx, ny] : next) {
        if (!m.inside(nx, ny) || m.kind[m.index(nx, ny)] == 0) {
          continue;
        }
        const int kind = m.kind[m.index(nx, ny)];
        c.health_neighbors += is_health(kind) ? 1 : 0;
        c.residential_neighbors += is_residential(kind) ? 1 : 0;
        c.gold_mine_neighbors += kind == Building::GOLD_MINE ? 1 : 0;
        around += is_residential(kind) ? m.population[m.index(nx, ny)] : 0;
      }
      c.neighbor_population = clamp32(around);
    }
  }
  // The two totals the buildings read: population P and growth rate R.
  std::int64_t population = 0;
  std::int64_t growth_rate = 0;
  for (std::size_t i = 0; i < m.kind.size(); ++i) {
    CellFigures& c = e.cells[i];
    switch (m.kind[i]) {
      case Building::CLINIC:
        c.contribution = 60 / (1 + c.health_neighbors);
        break;
      case Building::HOSPITAL:
        c.contribution = 360 / (1 + c.health_neighbors);
        break;
      case Building::HOUSE:
      case Building::APARTMENT:
        c.population = m.population[i];
        c.contribution = clamp32(-std::int64_t{m.population[i]});
        break;
      default:
        break;
    }
    population += c.population;
    growth_rate += c.contribution;
  }
  e.population = clamp32(population);
  e.growth_rate = clamp32(growth_rate);
  // The figures that read P and R.
  std::int64_t revenue = 0;
  std::int64_t max_population = 0;
  std::int64_t growth = 0;
  for (std::size_t i = 0; i < m.kind.size(); ++i) {
    CellFigures& c = e.cells[i];
    const std::int64_t served = std::int64_t{e.population} + c.neighbor_population;
    switch (m.kind[i]) {
      case Building::SILVER_MINE:
        c.revenue = clamp32(served);
        break;
      case Building::GOLD_MINE:
        c.revenue = clamp32(2 * served);
        break;
      case Building::HOUSE:
      case Building::APARTMENT: {
        c.max_population =
            (m.kind[i] == Building::HOUSE ? 50 : 250) * (1 + c.residential_neighbors);
        const std::int64_t quota = std::int64_t{c.max_population} - c.population;
        // C++ division truncates toward zero, as the rule asks.
        const std::int64_t wanted =
            std::int64_t{c.health_neighbors - c.gold_mine_neighbors} * e.growth_rate / 10;
        c.growth = clamp32(std::min(wanted, quota));
        break;
      }
      default:
        break;
    }
    revenue += c.revenue;
    max_population += c.max_population;
    growth += c.growth;
  }
  e.revenue = clamp32(revenue);
  e.max_population = clamp32(max_population);
  e.growth = clamp32(growth);
  return e;
}

// A turn by the rules: the revenue and every growth from the city as it stands, then each home
// grows, limited to its maximum and then to 0.
void play_turn(Model& m) {
  const Expected before = work_out(m);
  m.turn = clamp32(std::int64_t{m.turn} + 1);
  m.budget = clamp32(std::int64_t{m.budget} + before.revenue);
  for (std::size_t i = 0; i < m.kind.size(); ++i) {
    if (is_residential(m.kind[i])) {
      std::int64_t grown = std::int64_t{m.population[i]} + before.cells[i].growth;
      grown = std::min<std::int64_t>(grown, before.cells[i].max_population);
      m.population[i] = static_cast<int>(std::max<std::int64_t>(grown, 0));
    }
  }
}

// Names a cell in a failure message; written out only when an assertion fails.
struct Where {
  int x;
  int y;
};

std::ostream& operator<<(std::ostream& out, const Where& where) {
  return out << "at " << where.x << "," << where.y;
}

Building::Category category_of(int kind) {
  return is_health(kind)        ? Building::HEALTH
         : is_residential(kind) ? Building::RESIDENTIAL
                                : Building::REVENUE;
}

// Compares the city with the model: its grid through get_at, the slots of every building, and
// every figure of every building and of the city. Stops at the first difference.
void expect_matches(const City& city, const Model& m) {
  ASSERT_EQ(city.get_grid_size(), m.size);
  ASSERT_EQ(city.get_turn(), m.turn);
  ASSERT_EQ(city.get_budget(), m.budget);
  for (int x = 0; x < m.size; ++x) {
    for (int y = 0; y < m.size; ++y) {
      const Building* b = city.get_at(x, y);
      const int kind = m.kind[m.index(x, y)];
      ASSERT_EQ(b == nullptr ? 0 : static_cast<int>(b->get_type()), kind) << Where{x, y};
      if (b != nullptr && is_residential(kind)) {
        ASSERT_EQ(b->get_population(), m.population[m.index(x, y)]) << Where{x, y};
      }
    }
  }

  const Expected e = work_out(m);
  // The totals first, then every building (whose figures read the totals), then the totals
  // again: whichever is asked first, the answers are the same.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(city.get_population(), e.population) << "pass " << pass;
    ASSERT_EQ(city.get_population_growth_rate(), e.growth_rate) << "pass " << pass;
    ASSERT_EQ(city.get_revenue(), e.revenue) << "pass " << pass;
    ASSERT_EQ(city.get_max_population(), e.max_population) << "pass " << pass;
    ASSERT_EQ(city.get_population_growth(), e.growth) << "pass " << pass;
    if (pass == 1) {
      break;
    }
    for (int x = 0; x < m.size; ++x) {
      for (int y = 0; y < m.size; ++y) {
        const Building* b = city.get_at(x, y);
        if (b == nullptr) {
          continue;
        }
        const Where where{x, y};
        const CellFigures& c = e.cells[m.index(x, y)];
        ASSERT_EQ(b->get_category(), category_of(b->get_type())) << where;
        ASSERT_EQ(b->number_neighboring_health_buildings(), c.health_neighbors) << where;
        ASSERT_EQ(b->number_neighboring_residential_buildings(), c.residential_neighbors) << where;
        ASSERT_EQ(b->number_neighboring_gold_mines(), c.gold_mine_neighbors) << where;
        ASSERT_EQ(b->number_neighboring_population(), c.neighbor_population) << where;
        ASSERT_EQ(b->get_revenue(), c.revenue) << where;
        ASSERT_EQ(b->get_population(), c.population) << where;
        ASSERT_EQ(b->get_max_population(), c.max_population) << where;
        ASSERT_EQ(b->get_population_growth(), c.growth) << where;
        ASSERT_EQ(b->get_population_growth_rate_contribution(), c.contribution) << where;
      }
    }
  }
  ASSERT_EQ(link_faults(city), "");
}

// Building and demolishing on the city and on the model alike: the city must refuse exactly
// what the rules refuse (an occupied cell, a price above the budget; an empty cell).
void build(City& city, Model& model, int x, int y, Building::Type type) {
  const std::size_t at = model.index(x, y);
  const bool allowed = model.kind[at] == 0 && model.budget >= price_of(type);
  ASSERT_EQ(city.construct_at(type, {x, y}), allowed);
  if (allowed) {
    model.kind[at] = type;
    model.population[at] = 0;
    model.budget -= price_of(type);
  }
}

void demolish(City& city, Model& model, int x, int y) {
  const std::size_t at = model.index(x, y);
  ASSERT_EQ(city.demolish_at({x, y}), model.kind[at] != 0);
  model.kind[at] = 0;
  model.population[at] = 0;
}

struct Case {
  const char* name;
  CityGenerator::Options options;
  // Buildings placed and removed in each round of play.
  int constructions;
  int demolitions;
};

// Named by its case in test output.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

CityGenerator::Options options(int size, int empty_percent, int min_population, int max_population,
                               int budget = 100000, int turn = 1) {
  CityGenerator::Options o;
  o.grid_size = size;
  o.empty_percent = empty_percent;
  o.min_population = min_population;
  o.max_population = max_population;
  o.budget = budget;
  o.turn = turn;
  return o;
}

// Homes whose populations lie exactly at the 32-bit limits and beside them, as only a loaded
// file gives them, with the budget and the turn given.
CityGenerator::Options at_the_limits(int size, int budget, int turn) {
  CityGenerator::Options o = options(size, 10, 0, 0, budget, turn);
  o.population_choices = {INT_LOW, INT_LOW + 1, -1, 0, 1, 50, 250, INT_HIGH - 1, INT_HIGH};
  return o;
}

CityGenerator::Options full_to_maximum(int size) {
  CityGenerator::Options o = options(size, 0, 0, 0);
  o.populations_up_to_maximum = true;
  return o;
}

class EquivalenceTest : public ::testing::TestWithParam<Case> {};

// Rounds of play: a turn, constructions at random cells (occupied ones and unaffordable kinds
// are refused), demolitions at random cells (empty ones are refused), and once a save and a
// reload. The city is compared with the rules after every single step.
TEST_P(EquivalenceTest, EveryFigureFollowsTheRulesThroughPlay) {
  constexpr int ROUNDS = 3;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    CityGenerator::Options generated = GetParam().options;
    generated.seed = seed;
    const std::string text = CityGenerator::save_text(generated);
    Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    std::unique_ptr<City> city = std::move(loaded).value();
    Model model = parse(text);
    ASSERT_NO_FATAL_FAILURE(expect_matches(*city, model)) << "as loaded";

    std::mt19937 random(seed * 7919u + 17u);
    std::uniform_int_distribution<int> coordinate(0, model.size - 1);
    std::uniform_int_distribution<int> kind(1, static_cast<int>(Building::TYPE_COUNT));
    for (int round = 0; round < ROUNDS; ++round) {
      SCOPED_TRACE(::testing::Message() << "round " << round);
      city->move_to_next_turn();
      play_turn(model);
      ASSERT_NO_FATAL_FAILURE(expect_matches(*city, model)) << "after a turn";

      for (int i = 0; i < GetParam().constructions; ++i) {
        const int x = coordinate(random);
        const int y = coordinate(random);
        const int type = kind(random);
        ASSERT_NO_FATAL_FAILURE(build(*city, model, x, y, static_cast<Building::Type>(type)));
        ASSERT_NO_FATAL_FAILURE(expect_matches(*city, model))
            << "after building " << type << " at " << x << "," << y;
      }

      for (int i = 0; i < GetParam().demolitions; ++i) {
        const int x = coordinate(random);
        const int y = coordinate(random);
        ASSERT_NO_FATAL_FAILURE(demolish(*city, model, x, y));
        ASSERT_NO_FATAL_FAILURE(expect_matches(*city, model))
            << "after demolishing at " << x << "," << y;
      }

      if (round == 1) {
        Result<std::unique_ptr<City>> reloaded = SaveFile::read_text(SaveFile::text(*city));
        ASSERT_TRUE(reloaded.ok()) << reloaded.error();
        city = std::move(reloaded).value();
        ASSERT_NO_FATAL_FAILURE(expect_matches(*city, model)) << "after saving and loading";
      }
    }
  }
}

// Populations beyond what play makes (negative, above the maximum, near the 32-bit limits)
// come from hand-edited save files.
INSTANTIATE_TEST_SUITE_P(
    RandomCities, EquivalenceTest,
    ::testing::Values(Case{"OneCell", options(1, 0, 0, 250), 2, 1},
                      Case{"TwoByTwo", options(2, 10, 0, 250), 2, 1},
                      Case{"ThreeByThree", options(3, 30, 0, 250), 3, 2},
                      Case{"PlayableTen", options(10, 20, 0, 250), 4, 3},
                      Case{"NegativeAndOverMaximum", options(16, 15, -400, 2000), 4, 4},
                      Case{"FullUpToMaximum", full_to_maximum(24), 2, 4},
                      Case{"MostlyEmpty", options(40, 80, -100, 600), 6, 3},
                      Case{"EmptyAndBuiltInPlay", options(12, 100, 0, 0), 30, 6},
                      Case{"NearThe32BitLimits", options(20, 10, INT_LOW, INT_HIGH), 3, 3},
                      Case{"BudgetAndTurnAtTheLimit",
                           options(12, 20, -50, 900, INT_HIGH - 5, INT_HIGH - 1), 3, 3},
                      Case{"NegativeBudget", options(12, 20, -300, 300, -1000), 3, 3},
                      Case{"AtTheExactLimits", at_the_limits(6, 100000, 1), 4, 4},
                      Case{"AtTheExactLimitsNearTheirEnd",
                           at_the_limits(5, INT_HIGH - 1, INT_HIGH - 1), 3, 3},
                      Case{"AtTheExactLimitsInDebt", at_the_limits(4, -1, 1), 3, 3},
                      Case{"LargeFull", full_to_maximum(100), 3, 3}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Edits and turns on the shapes where an edge of the grid or of the city is easy to get wrong,
// each step checked against the rules.
struct Step {
  enum Action { TURN, BUILD, DEMOLISH } action;
  int x = 0;
  int y = 0;
  Building::Type type = Building::HOUSE;
};

Step turn() {
  return {Step::TURN};
}
Step build_at(int x, int y, Building::Type type) {
  return {Step::BUILD, x, y, type};
}
Step demolish_at(int x, int y) {
  return {Step::DEMOLISH, x, y};
}

std::ostream& operator<<(std::ostream& out, const Step& step) {
  switch (step.action) {
    case Step::TURN:
      return out << "a turn";
    case Step::BUILD:
      return out << "building " << step.type << " at " << step.x << "," << step.y;
    case Step::DEMOLISH:
      return out << "demolishing at " << step.x << "," << step.y;
  }
  return out;
}

struct EdgeCase {
  const char* name;
  int size;
  std::vector<SmallCity::Placed> placed;
  std::vector<Step> steps;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << c.name;
}

class EdgeShapeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeShapeTest, EveryFigureFollowsTheRulesAfterEachStep) {
  const EdgeCase& c = GetParam();
  const std::string text = SmallCity::save_text(c.size, c.placed, 100000);
  Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  City& city = *loaded.value();
  Model model = parse(text);
  ASSERT_NO_FATAL_FAILURE(expect_matches(city, model)) << "as loaded";
  for (const Step& step : c.steps) {
    switch (step.action) {
      case Step::TURN:
        city.move_to_next_turn();
        play_turn(model);
        break;
      case Step::BUILD:
        ASSERT_NO_FATAL_FAILURE(build(city, model, step.x, step.y, step.type)) << step;
        break;
      case Step::DEMOLISH:
        ASSERT_NO_FATAL_FAILURE(demolish(city, model, step.x, step.y)) << step;
        break;
    }
    ASSERT_NO_FATAL_FAILURE(expect_matches(city, model)) << "after " << step;
  }
}

using small_city::APARTMENT;
using small_city::CLINIC;
using small_city::GOLD;
using small_city::HOSPITAL;
using small_city::HOUSE;
using small_city::SILVER;

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeShapeTest,
    ::testing::Values(
        EdgeCase{"OneByOne",
                 1,
                 {},
                 {turn(), build_at(0, 0, HOUSE), turn(), build_at(0, 0, CLINIC), demolish_at(0, 0),
                  turn(), build_at(0, 0, GOLD), turn(), demolish_at(0, 0), turn()}},
        EdgeCase{"OneByOneHomeOverItsMaximum",
                 1,
                 {{0, 0, APARTMENT, 900}},
                 {turn(), turn(), demolish_at(0, 0), build_at(0, 0, HOSPITAL), turn()}},
        EdgeCase{"SingleColumn",
                 6,
                 {{0, 0, CLINIC},
                  {0, 1, HOUSE, 20},
                  {0, 2, GOLD},
                  {0, 3, APARTMENT, 100},
                  {0, 4, HOUSE, 0},
                  {0, 5, SILVER}},
                 {turn(), demolish_at(0, 2), turn(), build_at(0, 2, HOSPITAL), turn(),
                  demolish_at(0, 0), demolish_at(0, 5), turn()}},
        EdgeCase{
            "EmptyCity",
            5,
            {},
            {turn(), turn(), build_at(2, 2, SILVER), demolish_at(2, 2), demolish_at(2, 2), turn()}},
        EdgeCase{"LastHomeDemolished",
                 4,
                 {{1, 1, HOUSE, 30}, {1, 2, CLINIC}, {2, 1, SILVER}, {0, 1, GOLD}},
                 {turn(), demolish_at(1, 1), turn(), build_at(1, 1, APARTMENT), turn()}},
        EdgeCase{"LastMineDemolished",
                 4,
                 {{1, 1, GOLD}, {1, 2, HOUSE, 40}, {0, 1, APARTMENT, 200}, {2, 2, CLINIC}},
                 {turn(), demolish_at(1, 1), turn(), build_at(1, 1, SILVER), turn(),
                  demolish_at(1, 1), turn()}},
        EdgeCase{"LastColumn",
                 5,
                 {{3, 2, HOUSE, 10}, {3, 0, CLINIC}},
                 {build_at(4, 0, HOUSE), build_at(4, 4, APARTMENT), build_at(4, 2, HOSPITAL),
                  build_at(4, 1, GOLD), turn(), build_at(4, 3, SILVER), turn(), demolish_at(4, 2),
                  turn()}},
        EdgeCase{"LowestPopulation",
                 3,
                 {{1, 1, HOUSE, INT_LOW}, {0, 1, SILVER}, {1, 0, CLINIC}, {2, 1, GOLD}},
                 {turn(), turn(), demolish_at(1, 0), turn()}},
        EdgeCase{"NegativePopulations",
                 4,
                 {{1, 1, HOUSE, -5}, {1, 2, APARTMENT, -300}, {2, 1, SILVER}, {0, 1, CLINIC}},
                 {turn(), build_at(2, 2, HOSPITAL), turn(), turn()}},
        EdgeCase{"AboveTheMaximum",
                 4,
                 {{1, 1, HOUSE, 80}, {1, 2, APARTMENT, 2000}, {2, 1, GOLD}, {0, 1, HOSPITAL}},
                 {turn(), demolish_at(1, 2), turn(), build_at(1, 2, HOUSE), turn()}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The 3 by 3 city of a bug report, its 12 lines as saved: homes at both 32-bit limits and a
// budget of -1. Taking away the Apartment beside the House of -2^31 people, and the turns after
// it, follow the rules exactly: the totals are the sums of the buildings' own figures, held at
// the limit only where they are shown.
TEST(LimitsTest, TheThreeByThreeCityAtTheLimitsFollowsTheRules) {
  const std::string text =
      "3\n-1\n2147483647\n6 2147483647\n3\n1\n6 -234560211\n3\n1\n5 -2147483648\n"
      "5 970029536\n6 -1000000000\n";
  Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  City& city = *loaded.value();
  Model model = parse(text);
  ASSERT_NO_FATAL_FAILURE(expect_matches(city, model)) << "as loaded";
  EXPECT_EQ(city.get_population(), -264530676);
  ASSERT_NO_FATAL_FAILURE(demolish(city, model, 1, 0));
  ASSERT_NO_FATAL_FAILURE(expect_matches(city, model)) << "after the demolition";
  EXPECT_EQ(city.get_population(), -29970465);
  for (int turn = 0; turn < 3; ++turn) {
    city.move_to_next_turn();
    play_turn(model);
    ASSERT_NO_FATAL_FAILURE(expect_matches(city, model)) << "after turn " << turn;
    EXPECT_EQ(city.get_budget(), turn == 0 ? INT_HIGH - 1 : INT_HIGH);
  }
}

}  // namespace
