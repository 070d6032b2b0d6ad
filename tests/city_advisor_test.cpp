// The advisor's line: why the city stopped growing, by the first link of a home's growth that no
// home has, or that its budget lies idle; the build that would help, whose figure is the
// preview's at its cell; and the words that say so.

#include "CityAdvisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdvisorLine.h"
#include "BestCellsList.h"
#include "BuildGains.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CitySession.h"
#include "CityTally.h"
#include "PreviewGain.h"
#include "SaveFile.h"
#include "SmallCity.h"
#include "TurnFigures.h"

namespace {

using namespace small_city;
using Reason = CityAdvisor::Reason;

// A story of one turn, the city as it was taken: no turn has added to its budget yet.
std::vector<TurnFigures> just_taken(const City& city) {
  return {{city.get_turn(), city.get_population(), city.get_budget(), 0}};
}

CityAdvisor::Advice advice_for(City& city, const std::vector<TurnFigures>& story) {
  return CityAdvisor::advise(city, CityTally::count(city), city.get_next_turn(), story,
                             CityArea::whole(city));
}

// The figure the preview gives for a build of the kind at the cell, on the same city.
std::optional<std::int64_t> previewed(std::unique_ptr<City> same_city, const BuildingKind& kind,
                                      const Coordinates& at) {
  CitySession session;
  session.load(std::move(same_city));
  return previewed_gain(session.preview_at(at), kind);
}

struct Case {
  const char* name;
  std::vector<SmallCity::Placed> placed;
  int budget;
  Reason reason;
  std::int64_t homes;
  // The kind that would help, or 0 for none; and whether the budget pays for it.
  int helper;
  bool affordable;
  // The advisor's line, in its longest form.
  std::string line;
};

// One case for each reason; the figures the line quotes follow the rules by hand.
TEST(CityAdvisorTest, NamesTheFirstLinkOfGrowthThatNoHomeHas) {
  const Case cases[] = {
      {"a new city",
       {},
       150,
       Reason::NO_HOME_BESIDE_HEALTH,
       0,
       0,
       false,
       "No growth: no home stands beside a health building; build a home beside a Clinic or a "
       "Hospital"},
      // A Clinic beside the House doubles the rate to 120, of which the House wants 12; a House
      // beside the Clinic would want 6 at the rate of 60. A Hospital, which the budget cannot
      // pay for, is not named while a Clinic helps.
      {"a House away from a Clinic",
       {{2, 2, HOUSE, 0}, {6, 6, CLINIC}},
       400,
       Reason::NO_HOME_BESIDE_HEALTH,
       0,
       CLINIC,
       true,
       "No growth: no home stands beside a health building; a Clinic at (1,2) brings +12 people "
       "next turn"},
      // A second Clinic outnumbers the Gold Mine, at the rate of 120.
      {"a Gold Mine against the Clinic",
       {{2, 2, HOUSE, 0}, {2, 1, CLINIC}, {2, 3, GOLD}},
       400,
       Reason::GOLD_MINES_HOLD_BACK,
       1,
       CLINIC,
       true,
       "No growth: Gold Mines hold back 1 home; a Clinic at (1,2) brings +12 people next turn"},
      // The full House has no room; a House beside the Clinic has, at the rate 60 - 50.
      {"a full House",
       {{2, 2, HOUSE, 50}, {2, 1, CLINIC}},
       1000,
       Reason::HOMES_FULL,
       1,
       HOUSE,
       true,
       "No growth: the home beside a health building is full; a House at (1,1) brings +1 people "
       "next turn"},
      // A House of 40 eats 40 of the Clinic's 60: 20 / 10 is 2 for the House beside it, but the
      // House of 40 beside a Gold Mine loses as many. A second Clinic makes the rate 80: 16 for
      // the one, -8 for the other.
      {"a Gold Mine taking what the Clinic gives",
       {{2, 2, HOUSE, 0}, {2, 1, CLINIC}, {7, 7, HOUSE, 40}, {7, 6, GOLD}},
       400,
       Reason::GOLD_MINES_HOLD_BACK,
       1,
       CLINIC,
       true,
       "No growth: Gold Mines hold back 1 home; a Clinic at (1,2) brings +8 people next turn"},
      // 52 people eat 52 of the Clinic's 60: at 8, the House beside it wants nothing. A Hospital
      // beside the House of 4 makes the rate 368: 36 for it, and the 2 the other has room for.
      {"the rate used up",
       {{2, 2, HOUSE, 48}, {2, 1, CLINIC}, {7, 7, HOUSE, 4}},
       1000,
       Reason::RATE_USED_UP,
       0,
       HOSPITAL,
       true,
       "No growth: 52 inhabitants use up the growth rate, 60 - 52 = 8; a Hospital at (6,7) brings "
       "+38 people next turn"},
      {"the rate used up, and no Hospital paid for",
       {{2, 2, HOUSE, 48}, {2, 1, CLINIC}, {7, 7, HOUSE, 4}},
       40,
       Reason::RATE_USED_UP,
       0,
       HOSPITAL,
       false,
       "No growth: 52 inhabitants use up the growth rate, 60 - 52 = 8; a Hospital at (6,7) would "
       "bring +38 people next turn, for $500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<City> city = SmallCity::make(10, c.placed, c.budget);
    const CityAdvisor::Advice advice = advice_for(*city, just_taken(*city));
    EXPECT_EQ(advice.reason, c.reason);
    EXPECT_EQ(advice.homes, c.homes);
    ASSERT_EQ(advice.help.has_value(), c.helper != 0);
    if (advice.help) {
      const BestCells::Best& help = *advice.help;
      EXPECT_EQ(help.kind->type, c.helper);
      EXPECT_EQ(help.affordable, c.affordable);
      EXPECT_GT(help.found->gain, 0);
      EXPECT_EQ(help.found->gain,
                previewed(SmallCity::make(10, c.placed, c.budget), *help.kind, help.found->at));
    }
    const std::vector<std::string> forms = AdvisorLine::forms(advice);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.front(), c.line);
    // From the longest form down, each shorter than the one before.
    for (std::size_t i = 1; i < forms.size(); ++i) {
      EXPECT_LT(forms[i].size(), forms[i - 1].size()) << forms[i];
    }
  }
}

// The city of turn 36 whose growth stopped because its inhabitants used up the growth rate:
// 8 Clinics add 480, 472 people take it, and 8 / 10 is nothing for a home beside one Clinic.
// A Hospital starts it again: at the rate of 368, 36 for each of the seven other homes beside a
// Clinic, and 73 instead for the Apartment of 200 it stands beside, which has room for 300.
TEST(CityAdvisorTest, SaysThatTheInhabitantsUsedUpTheGrowthRate) {
  const std::string file = std::string(CITY_SOURCE_DIR) + "/tests/cities/growth_stopped.sav";
  auto loaded = SaveFile::load(file);
  ASSERT_TRUE(loaded.ok()) << file;
  City& city = *loaded.value();
  ASSERT_EQ(city.get_population(), 472);
  ASSERT_EQ(city.get_population_growth_rate(), 8);
  ASSERT_EQ(city.get_next_turn().population_change, 0);
  const CityAdvisor::Advice advice = advice_for(city, just_taken(city));
  EXPECT_EQ(advice.reason, Reason::RATE_USED_UP);
  EXPECT_EQ(advice.population, 472);
  EXPECT_EQ(advice.health, 480);
  EXPECT_EQ(advice.growth_rate, 8);
  ASSERT_TRUE(advice.help.has_value());
  EXPECT_EQ(advice.help->kind->type, Building::HOSPITAL);
  EXPECT_TRUE(advice.help->affordable);
  auto again = SaveFile::load(file);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(advice.help->found->gain,
            previewed(std::move(again.value()), *advice.help->kind, advice.help->found->at));
  EXPECT_TRUE(advice.looked_for_help);
  // Asked for the reason alone, the advisor gives it with the same figures, and looks for no
  // build.
  const CityAdvisor::Advice reason = CityAdvisor::advise(
      city, CityTally::count(city), city.get_next_turn(), just_taken(city), std::nullopt);
  EXPECT_EQ(reason.reason, Reason::RATE_USED_UP);
  EXPECT_EQ(reason.population, 472);
  EXPECT_EQ(reason.growth_rate, 8);
  EXPECT_FALSE(reason.help.has_value());
  EXPECT_FALSE(reason.looked_for_help);
  EXPECT_EQ(AdvisorLine::forms(reason).back(), "No growth: rate 8 used up");
  // The list of the best cells says the same of the Hospital, and of every other kind.
  auto third = SaveFile::load(file);
  ASSERT_TRUE(third.ok());
  const std::vector<std::string> list =
      BestCellsList::lines(BestCells::find(*third.value(), CityTally::count(*third.value())));
  ASSERT_EQ(list.size(), BuildingKind::ALL.size());
  EXPECT_EQ(list[Building::HOSPITAL - 1], "h Hospital $500 at (4,5): +325 people");
  const std::vector<std::string> forms = AdvisorLine::forms(advice);
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0],
            "No growth: 472 inhabitants use up the growth rate, 480 - 472 = 8; a "
            "Hospital at (4,5) brings +325 people next turn");
  EXPECT_EQ(forms[1], "No growth: rate 8 used up by 472 people; Hospital (4,5) +325 people");
  EXPECT_EQ(forms[2], "No growth: rate 8 used up; Hospital (4,5) +325");
}

// A growing city whose budget has gained three turns in a row with nothing built hears of the
// best build it can pay for; a turn that spent something, or a build since, ends the idleness.
TEST(CityAdvisorTest, NamesTheBestAffordableBuildWhenTheBudgetLiesIdle) {
  // Growing: the House beside the Clinic wants 5 at the rate of 60 - 10.
  const std::unique_ptr<City> city =
      SmallCity::make(10, {{2, 2, HOUSE, 10}, {2, 1, CLINIC}, {2, 3, SILVER}}, 1030, 4);
  ASSERT_GT(city->get_next_turn().population_change, 0);
  const std::vector<TurnFigures> idle{
      {1, 0, 1000, 0}, {2, 0, 1010, 10}, {3, 0, 1020, 10}, {4, 10, 1030, 10}};
  CityAdvisor::Advice advice = advice_for(*city, idle);
  EXPECT_EQ(advice.reason, Reason::IDLE_BUDGET);
  EXPECT_EQ(advice.idle_turns, 3);
  EXPECT_EQ(advice.budget_gain, 30);
  ASSERT_TRUE(advice.help.has_value());
  EXPECT_TRUE(advice.help->affordable);
  EXPECT_EQ(BuildGains::measure_of(*advice.help->kind), BuildGains::Measure::POPULATION_CHANGE);
  EXPECT_EQ(
      advice.help->found->gain,
      previewed(SmallCity::make(10, {{2, 2, HOUSE, 10}, {2, 1, CLINIC}, {2, 3, SILVER}}, 1030, 4),
                *advice.help->kind, advice.help->found->at));
  EXPECT_EQ(AdvisorLine::forms(advice).front().rfind("The budget grew $30 in 3 turns with "
                                                     "nothing built; ",
                                                     0),
            0u);

  const struct {
    const char* name;
    std::vector<TurnFigures> story;
  } busy[] = {
      {"two idle turns", {{2, 0, 1010, 0}, {3, 0, 1020, 10}, {4, 10, 1030, 10}}},
      {"a build between", {{1, 0, 1000, 0}, {2, 0, 960, 10}, {3, 0, 1020, 10}, {4, 10, 1030, 10}}},
      {"a build since", {{1, 0, 1000, 0}, {2, 0, 1010, 10}, {3, 0, 1020, 10}, {4, 10, 1080, 10}}},
      {"turns that brought nothing",
       {{1, 0, 1030, 0}, {2, 0, 1030, 0}, {3, 0, 1030, 0}, {4, 10, 1030, 0}}},
  };
  for (const auto& story : busy) {
    advice = advice_for(*city, story.story);
    EXPECT_EQ(advice.reason, Reason::NONE) << story.name;
    EXPECT_TRUE(AdvisorLine::forms(advice).empty()) << story.name;
  }
}

// A line a kind: its cell and gain in the words of its measure, its price, and a mark where the
// budget cannot pay; a city with no empty cell, or whose figures the preview leaves out, says so.
TEST(BestCellsListTest, SaysEachKindsCellGainPriceAndMark) {
  BestCells::Table best;
  for (std::size_t k = 0; k < best.size(); ++k) {
    best[k].kind = &BuildingKind::ALL[k];
    best[k].affordable = true;
    best[k].found = BestCells::Best::Found{{static_cast<int>(k), 7}, 10 * static_cast<int>(k)};
  }
  best[HOSPITAL - 1].affordable = false;
  best[GOLD - 1].found.reset();
  best[HOUSE - 1].found.reset();
  best[HOUSE - 1].unknown = true;
  best[APARTMENT - 1].found->gain = -4;
  const std::vector<std::string> expected{
      "c Clinic $50 at (0,7): 0 people",
      "h Hospital $500 at (1,7): +10 people (budget too low)",
      "s Silver Mine $50 at (2,7): +20 revenue",
      "g Gold Mine $400: no empty cell",
      "e House $50: left out, it would take a pass over every building",
      "a Apartment $300 at (5,7): -4 people",
  };
  EXPECT_EQ(BestCellsList::lines(best), expected);
}

}  // namespace
