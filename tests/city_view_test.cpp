// The words that a front end shows beside the console dialogue's: what a request did, why one
// was refused, and what each kind does, with the numbers of its rule.

#include <gtest/gtest.h>

#include <string>

#include "BuildingKind.h"
#include "CityView.h"
#include "Clinic.h"
#include "GoldMine.h"

namespace {

const BuildingKind& kind(Building::Type type) {
  return BuildingKind::of(type);
}

TEST(CityViewTest, WordsForWhatARequestDidOrWhyItWasRefused) {
  struct Case {
    std::string words;
    const char* expected;
  };
  const Case cases[] = {
      {CityView::founded(14), "A new city of 14 by 14, with $150 to spend"},
      {CityView::loaded("my city.sav"), "Loaded my city.sav"},
      {CityView::saved("my city.sav"), "Saved to my city.sav"},
      {CityView::constructed(kind(Building::HOUSE), {2, 5}), "Built a House at (2,5) for $50"},
      {CityView::constructed(kind(Building::APARTMENT), {0, 999}),
       "Built an Apartment at (0,999) for $300"},
      {CityView::demolished(kind(Building::GOLD_MINE), {3, 4}),
       "Demolished a Gold Mine at (3,4); nothing is refunded"},
      {CityView::turn_begun(3, 12), "Turn 3 begins; the last one brought $12"},
      {CityView::turn_begun(2, -5), "Turn 2 begins; the last one brought $-5"},
      {CityView::not_enough_budget(kind(Building::HOSPITAL), 150),
       "Not enough budget: a Hospital costs $500, the budget is $150"},
      {CityView::cannot_construct_on({4, 4}, kind(Building::SILVER_MINE)),
       "Cannot construct at (4,4): a Silver Mine stands there"},
      {CityView::nothing_to_demolish({0, 9}), "Cannot demolish at (0,9): the cell is empty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.words, c.expected);
  }
}

TEST(CityViewTest, EveryKindsRuleQuotesItsNumbers) {
  const struct {
    Building::Type type;
    const char* rule;
  } cases[] = {
      {Building::CLINIC, "adds 60 / (1 + health neighbours) to the growth rate"},
      {Building::HOSPITAL, "adds 360 / (1 + health neighbours) to the growth rate"},
      {Building::SILVER_MINE, "earns 1 x (population + neighbours' population) a turn"},
      {Building::GOLD_MINE,
       "earns 2 x (population + neighbours' population) a turn; holds back the homes beside "
       "it"},
      {Building::HOUSE, "houses up to 50 x (1 + home neighbours)"},
      {Building::APARTMENT, "houses up to 250 x (1 + home neighbours)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CityView::kind_rule(kind(c.type)), c.rule);
  }
  EXPECT_NE(CityView::kind_rule(kind(Building::CLINIC)).find(std::to_string(Clinic::CONTRIBUTION)),
            std::string::npos);
  EXPECT_NE(CityView::kind_rule(kind(Building::GOLD_MINE)).find(std::to_string(GoldMine::FACTOR)),
            std::string::npos);
}

TEST(CityViewTest, NewCitySizesAreThoseOfTheStartMenu) {
  for (int size = -2; size <= 24; ++size) {
    EXPECT_EQ(CityView::is_new_city_size(size), size >= 10 && size <= 20 && size % 2 == 0) << size;
  }
}

}  // namespace
