// The rules of every kind of building, each set up in a real city: the growth-rate
// contribution of health buildings, the maximum population of residential ones, the revenue of
// mines, the growth and the clamping of populations, the city totals, and the 32-bit limits
// every figure saturates at.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "City.h"
#include "SmallCity.h"

namespace {

using Placed = SmallCity::Placed;
using namespace small_city;

enum class Figure { CONTRIBUTION, MAX_POPULATION, REVENUE, GROWTH };

struct RuleCase {
  const char* name;
  std::vector<Placed> buildings;
  Figure figure;  // of the building at (2,2)
  int expected;
  int city_growth_rate;  // the city's total, which the growth rule reads
};

std::ostream& operator<<(std::ostream& out, const RuleCase& c) {
  return out << c.name;
}

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, FigureOfTheCentreBuilding) {
  const RuleCase& c = GetParam();
  const std::unique_ptr<City> city = SmallCity::make(5, c.buildings);
  ASSERT_NE(city, nullptr);
  const Building* centre = city->get_at(2, 2);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(city->get_population_growth_rate(), c.city_growth_rate);
  switch (c.figure) {
    case Figure::CONTRIBUTION:
      EXPECT_EQ(centre->get_population_growth_rate_contribution(), c.expected);
      break;
    case Figure::MAX_POPULATION:
      EXPECT_EQ(centre->get_max_population(), c.expected);
      break;
    case Figure::REVENUE:
      EXPECT_EQ(centre->get_revenue(), c.expected);
      break;
    case Figure::GROWTH:
      EXPECT_EQ(centre->get_population_growth(), c.expected);
      break;
  }
}

// Clinic: 60 / (1 + nh). Hospital: 360 / (1 + nh). Only health neighbours count.
const std::vector<RuleCase> CONTRIBUTION_CASES{
    RuleCase{"ClinicAlone", {{2, 2, CLINIC}}, Figure::CONTRIBUTION, 60, 60},
    // The left Clinic has one health neighbour too: 30 + 30.
    RuleCase{"ClinicOneHealth", {{2, 2, CLINIC}, {L_X, L_Y, CLINIC}}, Figure::CONTRIBUTION, 30, 60},
    // 60/3 = 20; the Clinic on the left 30, the Hospital on the right 180.
    RuleCase{"ClinicTwoHealth",
             {{2, 2, CLINIC}, {L_X, L_Y, CLINIC}, {R_X, R_Y, HOSPITAL}},
             Figure::CONTRIBUTION,
             20,
             230},
    // 60/4 = 15, three Hospitals of 180.
    RuleCase{"ClinicThreeHealth",
             {{2, 2, CLINIC}, {L_X, L_Y, HOSPITAL}, {R_X, R_Y, HOSPITAL}, {U_X, U_Y, HOSPITAL}},
             Figure::CONTRIBUTION,
             15,
             555},
    // 60/5 = 12, four Clinics of 30.
    RuleCase{"ClinicFourHealth",
             {{2, 2, CLINIC},
              {L_X, L_Y, CLINIC},
              {R_X, R_Y, CLINIC},
              {U_X, U_Y, CLINIC},
              {D_X, D_Y, CLINIC}},
             Figure::CONTRIBUTION,
             12,
             132},
    // Four neighbours, none of them health: still 60; the city rate is 60 - 10 - 20.
    RuleCase{"ClinicAmongOtherKinds",
             {{2, 2, CLINIC},
              {L_X, L_Y, HOUSE, 10},
              {R_X, R_Y, GOLD},
              {U_X, U_Y, SILVER},
              {D_X, D_Y, APARTMENT, 20}},
             Figure::CONTRIBUTION,
             60,
             30},
    RuleCase{"HospitalAlone", {{2, 2, HOSPITAL}}, Figure::CONTRIBUTION, 360, 360},
    // 360/2 = 180, the Clinic 30.
    RuleCase{"HospitalOneHealth",
             {{2, 2, HOSPITAL}, {L_X, L_Y, CLINIC}},
             Figure::CONTRIBUTION,
             180,
             210},
    // 360/3 = 120, two Clinics of 30.
    RuleCase{"HospitalTwoHealth",
             {{2, 2, HOSPITAL}, {L_X, L_Y, CLINIC}, {R_X, R_Y, CLINIC}},
             Figure::CONTRIBUTION,
             120,
             180},
    // 360/4 = 90, three Hospitals of 180.
    RuleCase{"HospitalThreeHealth",
             {{2, 2, HOSPITAL}, {L_X, L_Y, HOSPITAL}, {R_X, R_Y, HOSPITAL}, {D_X, D_Y, HOSPITAL}},
             Figure::CONTRIBUTION,
             90,
             630},
    // 360/5 = 72, four Hospitals of 180.
    RuleCase{"HospitalFourHealth",
             {{2, 2, HOSPITAL},
              {L_X, L_Y, HOSPITAL},
              {R_X, R_Y, HOSPITAL},
              {U_X, U_Y, HOSPITAL},
              {D_X, D_Y, HOSPITAL}},
             Figure::CONTRIBUTION,
             72,
             792},
    // A residential building contributes minus its population, also a loaded negative one.
    RuleCase{"HouseContributesMinusPopulation",
             {{2, 2, HOUSE, 12}, {0, 0, CLINIC}},
             Figure::CONTRIBUTION,
             -12,
             48},
    RuleCase{"NegativeApartmentContributesPositively",
             {{2, 2, APARTMENT, -40}},
             Figure::CONTRIBUTION,
             40,
             40}};

INSTANTIATE_TEST_SUITE_P(HealthContribution, RuleTest, testing::ValuesIn(CONTRIBUTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// House: 50 * (1 + nr). Apartment: 250 * (1 + nr). Only residential neighbours count.
const std::vector<RuleCase> MAX_POPULATION_CASES{
    RuleCase{"HouseAlone", {{2, 2, HOUSE}}, Figure::MAX_POPULATION, 50, 0},
    RuleCase{
        "HouseOneResidential", {{2, 2, HOUSE}, {L_X, L_Y, HOUSE}}, Figure::MAX_POPULATION, 100, 0},
    RuleCase{"HouseTwoResidential",
             {{2, 2, HOUSE}, {L_X, L_Y, HOUSE}, {R_X, R_Y, APARTMENT}},
             Figure::MAX_POPULATION,
             150,
             0},
    RuleCase{"HouseThreeResidential",
             {{2, 2, HOUSE}, {L_X, L_Y, HOUSE}, {R_X, R_Y, APARTMENT}, {U_X, U_Y, HOUSE}},
             Figure::MAX_POPULATION,
             200,
             0},
    RuleCase{"HouseFourResidential",
             {{2, 2, HOUSE},
              {L_X, L_Y, HOUSE},
              {R_X, R_Y, APARTMENT},
              {U_X, U_Y, HOUSE},
              {D_X, D_Y, APARTMENT}},
             Figure::MAX_POPULATION,
             250,
             0},
    // Health and revenue neighbours leave the maximum alone: rate 60 + 360.
    RuleCase{"HouseAmongOtherKinds",
             {{2, 2, HOUSE},
              {L_X, L_Y, CLINIC},
              {R_X, R_Y, HOSPITAL},
              {U_X, U_Y, GOLD},
              {D_X, D_Y, SILVER}},
             Figure::MAX_POPULATION,
             50,
             420},
    RuleCase{"ApartmentAlone", {{2, 2, APARTMENT}}, Figure::MAX_POPULATION, 250, 0},
    RuleCase{"ApartmentOneResidential",
             {{2, 2, APARTMENT}, {D_X, D_Y, HOUSE}},
             Figure::MAX_POPULATION,
             500,
             0},
    RuleCase{"ApartmentTwoResidential",
             {{2, 2, APARTMENT}, {D_X, D_Y, HOUSE}, {U_X, U_Y, APARTMENT}},
             Figure::MAX_POPULATION,
             750,
             0},
    RuleCase{"ApartmentThreeResidential",
             {{2, 2, APARTMENT}, {D_X, D_Y, HOUSE}, {U_X, U_Y, APARTMENT}, {L_X, L_Y, HOUSE}},
             Figure::MAX_POPULATION,
             1000,
             0},
    RuleCase{"ApartmentFourResidential",
             {{2, 2, APARTMENT},
              {L_X, L_Y, APARTMENT},
              {R_X, R_Y, APARTMENT},
              {U_X, U_Y, APARTMENT},
              {D_X, D_Y, APARTMENT}},
             Figure::MAX_POPULATION,
             1250,
             0}};

INSTANTIATE_TEST_SUITE_P(MaxPopulation, RuleTest, testing::ValuesIn(MAX_POPULATION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Silver Mine: P + np. Gold Mine: 2 * (P + np). P is the whole city's population, np that of
// the mine's neighbours.
const std::vector<RuleCase> REVENUE_CASES{
    RuleCase{"GoldMineAlone", {{2, 2, GOLD}}, Figure::REVENUE, 0, 0},
    // P = 20 + 80 = 100, np = 20: 2 * 120.
    RuleCase{"GoldMineCityOf100NextToHouseOf20",
             {{2, 2, GOLD}, {L_X, L_Y, HOUSE, 20}, {0, 0, HOUSE, 80}},
             Figure::REVENUE,
             240,
             -100},
    RuleCase{"SilverMineCityOf100NextToHouseOf20",
             {{2, 2, SILVER}, {L_X, L_Y, HOUSE, 20}, {0, 0, HOUSE, 80}},
             Figure::REVENUE,
             120,
             -100},
    // P = 10 + 30 + 5 = 45, np = 10 + 30 (the Clinic and the Gold Mine hold no one): 85.
    RuleCase{"SilverMineAmongEveryKind",
             {{2, 2, SILVER},
              {L_X, L_Y, HOUSE, 10},
              {R_X, R_Y, APARTMENT, 30},
              {U_X, U_Y, CLINIC},
              {D_X, D_Y, GOLD},
              {0, 0, HOUSE, 5}},
             Figure::REVENUE,
             85,
             15},
    RuleCase{"GoldMineAmongEveryKind",
             {{2, 2, GOLD},
              {L_X, L_Y, HOUSE, 10},
              {R_X, R_Y, APARTMENT, 30},
              {U_X, U_Y, CLINIC},
              {D_X, D_Y, SILVER},
              {0, 0, HOUSE, 5}},
             Figure::REVENUE,
             170,
             15},
    // A loaded negative population: P = -30 + 10 = -20, np = -30.
    RuleCase{"SilverMineNextToNegativeHouse",
             {{2, 2, SILVER}, {L_X, L_Y, HOUSE, -30}, {0, 0, HOUSE, 10}},
             Figure::REVENUE,
             -50,
             20},
    RuleCase{"GoldMineNextToNegativeHouse",
             {{2, 2, GOLD}, {L_X, L_Y, HOUSE, -30}, {0, 0, HOUSE, 10}},
             Figure::REVENUE,
             -100,
             20}};

INSTANTIATE_TEST_SUITE_P(Revenue, RuleTest, testing::ValuesIn(REVENUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Growth of a residential building: the smaller of ((nh - ng) * R) / 10, truncated toward
// zero, and the quota max - population.
const std::vector<RuleCase> GROWTH_CASES{
    // R = 60: 60/10 = 6, quota 50.
    RuleCase{"OneClinicRate60", {{2, 2, HOUSE}, {L_X, L_Y, CLINIC}}, Figure::GROWTH, 6, 60},
    // R = 360 + 180 + 180 - 120 = 600: wanted 60, quota 50.
    RuleCase{"Rate600LimitedByQuota",
             {{2, 2, HOUSE},
              {L_X, L_Y, HOSPITAL},
              {0, 0, HOSPITAL},
              {1, 0, HOSPITAL},
              {4, 4, HOUSE, 120}},
             Figure::GROWTH,
             50,
             600},
    // R = 60 - 10 - 65 = -15: -15/10 = -1.5, truncated to -1; quota 40.
    RuleCase{"RateMinus15TruncatesToMinus1",
             {{2, 2, HOUSE, 10}, {L_X, L_Y, CLINIC}, {4, 4, HOUSE, 65}},
             Figure::GROWTH,
             -1,
             -15},
    // R = 60 - 53 = 7: 7/10 truncates to 0.
    RuleCase{"Rate7TruncatesTo0",
             {{2, 2, HOUSE}, {L_X, L_Y, CLINIC}, {4, 4, HOUSE, 53}},
             Figure::GROWTH,
             0,
             7},
    // Three Clinics, R = 180 - 173 = 7: (3 * 7) / 10 = 2, where 3 * (7 / 10) would be 0.
    RuleCase{"ProductBeforeDivision",
             {{2, 2, HOUSE},
              {L_X, L_Y, CLINIC},
              {R_X, R_Y, CLINIC},
              {U_X, U_Y, CLINIC},
              {4, 4, HOUSE, 173}},
             Figure::GROWTH,
             2,
             7},
    // R = 60 - 20 = 40, (1 - 2) * 40 / 10 = -4; quota 30.
    RuleCase{"OneHealthTwoGoldMinesRate40",
             {{2, 2, HOUSE, 20}, {L_X, L_Y, CLINIC}, {R_X, R_Y, GOLD}, {U_X, U_Y, GOLD}},
             Figure::GROWTH,
             -4,
             40},
    // (1 - 1) * 60 = 0.
    RuleCase{"EqualHealthAndGoldMines",
             {{2, 2, HOUSE}, {L_X, L_Y, CLINIC}, {R_X, R_Y, GOLD}},
             Figure::GROWTH,
             0,
             60},
    // No health neighbour: (0 - 0) * R = 0, though the city has a Clinic.
    RuleCase{"NoHealthNeighbour", {{2, 2, HOUSE}, {0, 0, CLINIC}}, Figure::GROWTH, 0, 60},
    // A negative rate reverses the sign: R = 60 - 75 = -15, (0 - 1) * -15 / 10 = 1.
    RuleCase{"NegativeRateWithGoldMineGrows",
             {{2, 2, HOUSE}, {L_X, L_Y, GOLD}, {0, 0, CLINIC}, {4, 4, HOUSE, 75}},
             Figure::GROWTH,
             1,
             -15},
    // R = 120 - 150 = -30: 2 * -30 / 10 = -6.
    RuleCase{"NegativeRateWithHealthShrinks",
             {{2, 2, HOUSE}, {L_X, L_Y, CLINIC}, {R_X, R_Y, CLINIC}, {4, 4, HOUSE, 150}},
             Figure::GROWTH,
             -6,
             -30},
    // A loaded House of 80 with a maximum of 50: quota -30 beats the wanted -2 (R = -20).
    RuleCase{"OverMaximumQuotaMinus30",
             {{2, 2, HOUSE, 80}, {L_X, L_Y, CLINIC}},
             Figure::GROWTH,
             -30,
             -20},
    // R = 360 + 60 = 420: 2 * 420 / 10 = 84, quota 250.
    RuleCase{"ApartmentTwoHealth",
             {{2, 2, APARTMENT}, {L_X, L_Y, HOSPITAL}, {R_X, R_Y, CLINIC}},
             Figure::GROWTH,
             84,
             420},
    // A full Apartment: R = 360 - 250 = 110, wanted 11, quota 0.
    RuleCase{
        "FullApartment", {{2, 2, APARTMENT, 250}, {L_X, L_Y, HOSPITAL}}, Figure::GROWTH, 0, 110},
    // Maximum 500 with a House beside it, quota 20; R = 4 * 360 - 480 = 960, wanted 96.
    RuleCase{"ApartmentLimitedByQuota",
             {{2, 2, APARTMENT, 480},
              {L_X, L_Y, HOUSE},
              {R_X, R_Y, HOSPITAL},
              {0, 0, HOSPITAL},
              {4, 4, HOSPITAL},
              {0, 4, HOSPITAL}},
             Figure::GROWTH,
             20,
             960}};

INSTANTIATE_TEST_SUITE_P(Growth, RuleTest, testing::ValuesIn(GROWTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The figure that states the rule of a category's kinds. No default: a new category says which.
Figure rule_figure(Building::Category category) {
  switch (category) {
    case Building::HEALTH:
      return Figure::CONTRIBUTION;
    case Building::REVENUE:
      return Figure::REVENUE;
    case Building::RESIDENTIAL:
      return Figure::MAX_POPULATION;
  }
  return Figure::GROWTH;
}

// Whether a case tries `figure` on a building of the kind at the centre.
bool tries(const std::vector<RuleCase>& cases, const BuildingKind& kind, Figure figure) {
  for (const RuleCase& c : cases) {
    for (const Placed& placed : c.buildings) {
      if (placed.x == 2 && placed.y == 2 && placed.type == kind.type && c.figure == figure) {
        return true;
      }
    }
  }
  return false;
}

// Every kind of the table has its rule tried above, and a home its growth too: a kind left out
// would go untested.
TEST(RuleTest, EveryKindHasItsRuleTried) {
  for (const BuildingKind& kind : BuildingKind::ALL) {
    const Figure figure = rule_figure(kind.category);
    bool tried = false;
    for (const std::vector<RuleCase>* cases :
         {&CONTRIBUTION_CASES, &MAX_POPULATION_CASES, &REVENUE_CASES}) {
      tried = tried || tries(*cases, kind, figure);
    }
    EXPECT_TRUE(tried) << kind.name << " has no case of its rule";
    if (kind.category == Building::RESIDENTIAL) {
      EXPECT_TRUE(tries(GROWTH_CASES, kind, Figure::GROWTH)) << kind.name << " has no growth case";
    }
  }
}

struct IncreaseCase {
  const char* name;
  Building::Type type;
  int population;
  bool beside_a_house;  // a residential neighbour raises the maximum
  int delta;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const IncreaseCase& c) {
  return out << c.name;
}

class IncreaseTest : public testing::TestWithParam<IncreaseCase> {};

// The building on its own, made by the game's factory, with its neighbour linked by hand.
TEST_P(IncreaseTest, AddsThenClampsToMaximumThenToZero) {
  const IncreaseCase& c = GetParam();
  const City city(3);
  BuildingArena arena(2);
  Building& building = arena.make(0, BuildingKind::of(c.type), city, c.population);
  if (c.beside_a_house) {
    ASSERT_TRUE(
        building.register_neighboring_building(&arena.make(1, BuildingKind::of(HOUSE), city, 10)));
  }
  building.increase_population(c.delta);
  EXPECT_EQ(building.get_population(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Residential, IncreaseTest,
    testing::Values(IncreaseCase{"HouseOf30Minus100", HOUSE, 30, false, -100, 0},
                    IncreaseCase{"HouseOf30Plus5", HOUSE, 30, false, 5, 35},
                    IncreaseCase{"HouseOf30Plus100", HOUSE, 30, false, 100, 50},
                    IncreaseCase{"HouseOf30Minus30", HOUSE, 30, false, -30, 0},
                    // Over its maximum, even a change of 0 brings it down to the maximum.
                    IncreaseCase{"HouseOf80Plus0", HOUSE, 80, false, 0, 50},
                    IncreaseCase{"HouseOf80Minus10", HOUSE, 80, false, -10, 50},
                    IncreaseCase{"HouseOf80Minus40", HOUSE, 80, false, -40, 40},
                    // A loaded negative population comes back to 0 at the first change.
                    IncreaseCase{"HouseOfMinus20Plus5", HOUSE, -20, false, 5, 0},
                    IncreaseCase{"HouseOfMinus20Plus30", HOUSE, -20, false, 30, 10},
                    // A House beside it raises the maximum to 500.
                    IncreaseCase{"ApartmentOf100Plus450", APARTMENT, 100, true, 450, 500},
                    IncreaseCase{"ApartmentOf100Plus350", APARTMENT, 100, true, 350, 450},
                    // Sums beyond 32 bits clamp the same way.
                    IncreaseCase{"HouseOfMaxIntPlusMaxInt", HOUSE, INT_MAX, false, INT_MAX, 50},
                    IncreaseCase{"HouseOfMinIntPlusMinInt", HOUSE, INT_MIN, false, INT_MIN, 0},
                    // Only residential buildings hold anyone.
                    IncreaseCase{"ClinicIgnoresIt", CLINIC, 0, false, 100, 0},
                    IncreaseCase{"GoldMineIgnoresIt", GOLD, 0, true, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CityTotalsTest, SumOneFigureOverEveryBuilding) {
  // Clinic(0,0) touches the House(1,0) and the Apartment(0,1); the House touches the Gold
  // Mine(2,0); the Silver Mine(3,3) stands alone.
  const std::unique_ptr<City> city = SmallCity::make(
      4, {{0, 0, CLINIC}, {1, 0, HOUSE, 10}, {2, 0, GOLD}, {0, 1, APARTMENT, 100}, {3, 3, SILVER}});
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->get_population(), 110);
  // Clinic 60, House -10, Apartment -100.
  EXPECT_EQ(city->get_population_growth_rate(), -50);
  // House 50 and Apartment 250: the Clinic is no residential neighbour.
  EXPECT_EQ(city->get_max_population(), 300);
  // Gold 2 * (110 + 10) = 240, Silver 110 + 0.
  EXPECT_EQ(city->get_revenue(), 350);
  // House: (1 - 1) * -50 / 10 = 0. Apartment: (1 * -50) / 10 = -5, quota 150.
  EXPECT_EQ(city->get_at(1, 0)->get_population_growth(), 0);
  EXPECT_EQ(city->get_at(0, 1)->get_population_growth(), -5);
  EXPECT_EQ(city->get_population_growth(), -5);
}

// --- The 32-bit limits -------------------------------------------------------------------

enum class Total { POPULATION, GROWTH_RATE, REVENUE, MAX_POPULATION, GROWTH };

struct SaturationCase {
  const char* name;
  int size;
  std::vector<Placed> buildings;
  Total total;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const SaturationCase& c) {
  return out << c.name;
}

class CityTotalSaturationTest : public testing::TestWithParam<SaturationCase> {};

TEST_P(CityTotalSaturationTest, StaysWithin32Bits) {
  const SaturationCase& c = GetParam();
  const std::unique_ptr<City> city = SmallCity::make(c.size, c.buildings);
  ASSERT_NE(city, nullptr);
  switch (c.total) {
    case Total::POPULATION:
      EXPECT_EQ(city->get_population(), c.expected);
      break;
    case Total::GROWTH_RATE:
      EXPECT_EQ(city->get_population_growth_rate(), c.expected);
      break;
    case Total::REVENUE:
      EXPECT_EQ(city->get_revenue(), c.expected);
      break;
    case Total::MAX_POPULATION:
      EXPECT_EQ(city->get_max_population(), c.expected);
      break;
    case Total::GROWTH:
      EXPECT_EQ(city->get_population_growth(), c.expected);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Totals, CityTotalSaturationTest,
    testing::Values(
        // 2 000 000 000 twice is 4 000 000 000.
        SaturationCase{"PopulationAboveMax",
                       3,
                       {{0, 0, HOUSE, 2000000000}, {2, 2, HOUSE, 2000000000}},
                       Total::POPULATION,
                       INT_MAX},
        SaturationCase{"GrowthRateBelowMin",
                       3,
                       {{0, 0, HOUSE, 2000000000}, {2, 2, HOUSE, 2000000000}},
                       Total::GROWTH_RATE,
                       INT_MIN},
        SaturationCase{"PopulationBelowMin",
                       3,
                       {{0, 0, HOUSE, -2000000000}, {2, 2, APARTMENT, -2000000000}},
                       Total::POPULATION,
                       INT_MIN},
        SaturationCase{"GrowthRateAboveMax",
                       3,
                       {{0, 0, HOUSE, -2000000000}, {2, 2, APARTMENT, -2000000000}},
                       Total::GROWTH_RATE,
                       INT_MAX},
        // 1073741823 + 1073741824 is exactly 2147483647.
        SaturationCase{"PopulationExactlyMax",
                       3,
                       {{0, 0, HOUSE, 1073741823}, {2, 2, HOUSE, 1073741824}},
                       Total::POPULATION,
                       2147483647},
        // -2147483647 + 60 stays exact.
        SaturationCase{"GrowthRateJustInside",
                       3,
                       {{0, 0, HOUSE, 1073741823}, {2, 2, HOUSE, 1073741824}, {1, 1, CLINIC}},
                       Total::GROWTH_RATE,
                       -2147483587},
        SaturationCase{"PopulationExactlyMin",
                       3,
                       {{0, 0, HOUSE, -1073741824}, {2, 2, HOUSE, -1073741824}},
                       Total::POPULATION,
                       INT_MIN},
        // One House of INT_MIN contributes 2147483648, one more than fits.
        SaturationCase{
            "ContributionOfMinIntHouse", 3, {{0, 0, HOUSE, INT_MIN}}, Total::GROWTH_RATE, INT_MAX},
        // Each Silver Mine earns 1e9 + 1e9 = 2e9, exactly; together 4e9.
        SaturationCase{"RevenueOfTwoMines",
                       3,
                       {{0, 0, SILVER}, {1, 0, HOUSE, 1000000000}, {2, 0, SILVER}},
                       Total::REVENUE,
                       INT_MAX},
        SaturationCase{"NegativeRevenueOfTwoMines",
                       3,
                       {{0, 0, SILVER}, {1, 0, HOUSE, -1000000000}, {2, 0, SILVER}},
                       Total::REVENUE,
                       INT_MIN},
        // Two Houses of 2e9, each beside a Clinic: R = 120 - 4e9 saturates to INT_MIN,
        // wanted = INT_MIN / 10 = -214748364, quota = 50 - 2e9 = -1999999950 for each;
        // the sum -3999999900 saturates.
        SaturationCase{
            "GrowthOfTwoOverfullHouses",
            5,
            {{0, 0, HOUSE, 2000000000}, {1, 0, CLINIC}, {4, 4, HOUSE, 2000000000}, {3, 4, CLINIC}},
            Total::GROWTH,
            INT_MIN},
        SaturationCase{
            "MaxPopulationOfTwoOverfullHouses",
            5,
            {{0, 0, HOUSE, 2000000000}, {1, 0, CLINIC}, {4, 4, HOUSE, 2000000000}, {3, 4, CLINIC}},
            Total::MAX_POPULATION,
            100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildingSaturationTest, MineRevenueIsExactInsideAndSaturatesOutside) {
  // P = np = 1073741823: the Silver Mine earns 2147483646 exactly, the Gold Mine twice that.
  const std::unique_ptr<City> inside =
      SmallCity::make(3, {{0, 0, SILVER}, {1, 0, HOUSE, 1073741823}, {2, 0, GOLD}});
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->get_at(0, 0)->get_revenue(), 2147483646);
  EXPECT_EQ(inside->get_at(2, 0)->get_revenue(), INT_MAX);

  // P = np = -2147483000: both fall below the lowest value.
  const std::unique_ptr<City> below =
      SmallCity::make(3, {{0, 0, SILVER}, {1, 0, HOUSE, -2147483000}, {2, 0, GOLD}});
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->get_at(0, 0)->get_revenue(), INT_MIN);
  EXPECT_EQ(below->get_at(2, 0)->get_revenue(), INT_MIN);
}

TEST(BuildingSaturationTest, NeighbouringPopulationSaturates) {
  const std::unique_ptr<City> high = SmallCity::make(
      3, {{1, 1, SILVER}, {0, 1, HOUSE, 2000000000}, {2, 1, APARTMENT, 2000000000}});
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->get_at(1, 1)->number_neighboring_population(), INT_MAX);

  const std::unique_ptr<City> low = SmallCity::make(
      3, {{1, 1, SILVER}, {0, 1, HOUSE, -2000000000}, {2, 1, APARTMENT, -2000000000}});
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->get_at(1, 1)->number_neighboring_population(), INT_MIN);
}

TEST(BuildingSaturationTest, GrowthProductBeyond32BitsIsExact) {
  // House(1,1) between two Clinics; another House of 2147483000 far away.
  // R = 120 - 2147483000 = -2147482880; 2 * R = -4294965760 needs 64 bits; / 10 = -429496576.
  const std::unique_ptr<City> city = SmallCity::make(
      5, {{1, 1, HOUSE}, {0, 1, CLINIC}, {2, 1, CLINIC}, {4, 4, HOUSE, 2147483000}});
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->get_population_growth_rate(), -2147482880);
  EXPECT_EQ(city->get_at(1, 1)->get_population_growth(), -429496576);
}

TEST(BuildingSaturationTest, ContributionOfExtremePopulations) {
  const std::unique_ptr<City> city =
      SmallCity::make(3, {{0, 0, HOUSE, INT_MIN}, {2, 2, APARTMENT, INT_MAX}});
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->get_at(0, 0)->get_population_growth_rate_contribution(), INT_MAX);
  EXPECT_EQ(city->get_at(2, 2)->get_population_growth_rate_contribution(), -INT_MAX);
}

struct TurnLimitCase {
  const char* name;
  int budget;
  int turn;
  int population;  // of a lone House, which a lone Silver Mine earns from
  int expected_budget;
  int expected_turn;
};

std::ostream& operator<<(std::ostream& out, const TurnLimitCase& c) {
  return out << c.name;
}

class TurnSaturationTest : public testing::TestWithParam<TurnLimitCase> {};

TEST_P(TurnSaturationTest, BudgetAndTurnStayWithin32Bits) {
  const TurnLimitCase& c = GetParam();
  // The mine at (0,0) and the House at (2,2) do not touch: the revenue is the population.
  const std::unique_ptr<City> city =
      SmallCity::make(3, {{0, 0, SILVER}, {2, 2, HOUSE, c.population}}, c.budget, c.turn);
  ASSERT_NE(city, nullptr);
  ASSERT_EQ(city->get_revenue(), c.population);
  city->move_to_next_turn();
  EXPECT_EQ(city->get_budget(), c.expected_budget);
  EXPECT_EQ(city->get_turn(), c.expected_turn);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TurnSaturationTest,
    testing::Values(TurnLimitCase{"BudgetPastMax", 2147483000, 5, 1000, INT_MAX, 6},
                    TurnLimitCase{"BudgetJustBelowMax", 2147482000, 5, 1000, 2147483000, 6},
                    TurnLimitCase{"BudgetReachesMaxExactly", 2147482647, 5, 1000, INT_MAX, 6},
                    TurnLimitCase{"BudgetAtMaxStays", INT_MAX, 5, 0, INT_MAX, 6},
                    TurnLimitCase{"BudgetPastMin", -2147483000, 5, -1000, INT_MIN, 6},
                    TurnLimitCase{"BudgetJustAboveMin", -2147482000, 5, -1000, -2147483000, 6},
                    TurnLimitCase{"TurnAtMaxStays", 150, INT_MAX, 0, 150, INT_MAX},
                    TurnLimitCase{"TurnReachesMax", 150, INT_MAX - 1, 0, 150, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
