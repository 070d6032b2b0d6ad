// The short and long information texts of every kind of building, compared byte for byte,
// with figures that depend on neighbours, negative values and a quota that limits growth.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "SmallCity.h"

namespace {

using Placed = SmallCity::Placed;
using namespace small_city;

// One row of the tables below: a small city, and the two texts that the building in its middle
// must give. The same rows serve twice: ShortAndLongTexts builds each city and compares the texts,
// and EveryKindHasACase looks through the rows for kinds that have none.
struct InfoCase {
  const char* name;
  // An entry is x, y, type and, for homes, the population they start with, which is 0 when left
  // out. A home placed away from the middle, such as the House of 80 at (0,0), counts in the
  // city's totals but not as a neighbour.
  std::vector<Placed> buildings;  // the text is that of the building at (2,2)
  const char* short_text;
  // Has the figures of the short text plus the formula lines and, for homes, the quota, so a wrong
  // quota shows here even where it does not limit the growth.
  const char* long_text;
};

// GoogleTest finds this operator through the namespace of InfoCase and prints the case's name in
// its messages; without it, it would print the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const InfoCase& c) {
  return out << c.name;
}

// Holds no state, and serves only to give the three instantiations one test body. The plain TESTs
// at the end use the same suite name without clashing, because the instantiated suites carry a
// prefix, as in Health/InformationTest.
class InformationTest : public testing::TestWithParam<InfoCase> {};

// Runs once for each row of the three tables. A figure comes from the whole city, so the city is
// built in full before the building is asked for its texts.
TEST_P(InformationTest, ShortAndLongTexts) {
  const InfoCase& c = GetParam();
  // Owns the city until the test ends; the building below is a plain pointer into it, so both
  // texts must be read while this is alive.
  const std::unique_ptr<City> city = SmallCity::make(5, c.buildings);
  // ASSERT and not EXPECT, here and for the building: the pointer is followed right after, and a
  // null one would end the whole test program instead of failing this case.
  ASSERT_NE(city, nullptr);
  const Building* building = city->get_at(2, 2);
  ASSERT_NE(building, nullptr);
  // Two EXPECTs, so that a wrong short text does not hide what the long one looks like.
  EXPECT_EQ(building->get_short_information(), c.short_text);
  EXPECT_EQ(building->get_long_information(), c.long_text);
}

// The strength of a Clinic is 60 and that of a Hospital 360, divided by one plus the health
// buildings beside it; the building does not count itself, so the lone Clinic gives 60 / 1.
// Clinics and Hospitals count alike as neighbours, Houses and Gold Mines not at all. Every
// quotient here is exact, so these rows do not depend on rounding.
const std::vector<InfoCase> HEALTH_CASES{
    InfoCase{"ClinicAlone",
             {{2, 2, CLINIC}},
             "Clinic\nContribution to Population Growth Rate: 60",
             "Clinic\nContribution to Population Growth Rate: 60\n"
             "60 / (1 + Neighboring Health Buildings)"},
    // 60 / (1 + 2).
    InfoCase{"ClinicBesideTwoHealth",
             {{2, 2, CLINIC}, {L_X, L_Y, CLINIC}, {R_X, R_Y, HOSPITAL}, {U_X, U_Y, HOUSE}},
             "Clinic\nContribution to Population Growth Rate: 20",
             "Clinic\nContribution to Population Growth Rate: 20\n"
             "60 / (1 + Neighboring Health Buildings)"},
    // 360 / (1 + 3).
    InfoCase{"HospitalBesideThreeHealth",
             {{2, 2, HOSPITAL}, {L_X, L_Y, CLINIC}, {R_X, R_Y, CLINIC}, {U_X, U_Y, CLINIC}},
             "Hospital\nContribution to Population Growth Rate: 90",
             "Hospital\nContribution to Population Growth Rate: 90\n"
             "360 / (1 + Neighboring Health Buildings)"},
    // 360 / (1 + 1); the Gold Mine does not count.
    InfoCase{"HospitalBesideOneHealth",
             {{2, 2, HOSPITAL}, {D_X, D_Y, HOSPITAL}, {L_X, L_Y, GOLD}},
             "Hospital\nContribution to Population Growth Rate: 180",
             "Hospital\nContribution to Population Growth Rate: 180\n"
             "360 / (1 + Neighboring Health Buildings)"}};

// The lambda makes the last part of the test's name from the row's name. GoogleTest accepts only
// letters, digits and underscores there, and stops the program when two rows of one instantiation
// have the same name.
INSTANTIATE_TEST_SUITE_P(Health, InformationTest, testing::ValuesIn(HEALTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A neighbour's inhabitants count twice, once in the city's total and once as neighbours: with
// homes of 20 and 80 and the 20 next door, the Gold Mine earns 2 * (100 + 20) = 240 and the Silver
// Mine half of that. The last row shows that revenue is not held at zero: 1 * (-20 - 30) = -50.
const std::vector<InfoCase> REVENUE_CASES{
    InfoCase{"GoldMineInEmptyCity",
             {{2, 2, GOLD}},
             "Gold Mine\nRevenue: 0",
             "Gold Mine\nRevenue: 0\n2 * (Total Population + Neighboring Population)"},
    // 2 * (100 + 20).
    InfoCase{"GoldMineCityOf100NextToHouseOf20",
             {{2, 2, GOLD}, {L_X, L_Y, HOUSE, 20}, {0, 0, HOUSE, 80}},
             "Gold Mine\nRevenue: 240",
             "Gold Mine\nRevenue: 240\n2 * (Total Population + Neighboring Population)"},
    InfoCase{"SilverMineCityOf100NextToHouseOf20",
             {{2, 2, SILVER}, {L_X, L_Y, HOUSE, 20}, {0, 0, HOUSE, 80}},
             "Silver Mine\nRevenue: 120",
             "Silver Mine\nRevenue: 120\n1 * (Total Population + Neighboring Population)"},
    // P = -30 + 10 = -20, np = -30.
    InfoCase{"SilverMineNextToNegativeHouse",
             {{2, 2, SILVER}, {L_X, L_Y, HOUSE, -30}, {0, 0, HOUSE, 10}},
             "Silver Mine\nRevenue: -50",
             "Silver Mine\nRevenue: -50\n1 * (Total Population + Neighboring Population)"}};

// The prefix must differ from those of the other two instantiations, since the tests' full names
// are built from it.
INSTANTIATE_TEST_SUITE_P(Revenue, InformationTest, testing::ValuesIn(REVENUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// In the notes below, R is the growth rate of the city, the sum of all contributions, where homes
// count as minus their population. The growth wanted is R * (health neighbours - Gold Mines beside
// it) / 10 without its fraction, so 315 / 10 gives 31. The quota is the maximum less the
// population, and the growth shown is the smaller of the two: 5 out of 31 and 5, but -30 out of -7
// and -30, so a home over its maximum shrinks to it at once.
const std::vector<InfoCase> RESIDENTIAL_CASES{
    InfoCase{"NewHouseAlone",
             {{2, 2, HOUSE}},
             "House\nPopulation: 0\nMax Population: 50\n"
             "Contribution to Population Growth Rate: 0\nPopulation Growth: 0",
             "House\nPopulation: 0\nMax Population: 50\n"
             "50 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: 0\n-population\n"
             "Population Growth: 0 (Limited by Quota: 50)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // R = 360 - 45 = 315: wanted 31, limited by the quota 5.
    InfoCase{"HouseLimitedByQuota",
             {{2, 2, HOUSE, 45}, {L_X, L_Y, HOSPITAL}},
             "House\nPopulation: 45\nMax Population: 50\n"
             "Contribution to Population Growth Rate: -45\nPopulation Growth: 5",
             "House\nPopulation: 45\nMax Population: 50\n"
             "50 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: -45\n-population\n"
             "Population Growth: 5 (Limited by Quota: 5)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // Maximum 100 with the Apartment beside it; R = 60 - 130 = -70, wanted -7, quota -30.
    InfoCase{"HouseOverItsMaximum",
             {{2, 2, HOUSE, 130}, {L_X, L_Y, APARTMENT}, {R_X, R_Y, CLINIC}},
             "House\nPopulation: 130\nMax Population: 100\n"
             "Contribution to Population Growth Rate: -130\nPopulation Growth: -30",
             "House\nPopulation: 130\nMax Population: 100\n"
             "50 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: -130\n-population\n"
             "Population Growth: -30 (Limited by Quota: -30)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // A negative population from a file: R = 20, (0 - 1) * 20 / 10 = -2, quota 70.
    InfoCase{"HouseWithNegativePopulation",
             {{2, 2, HOUSE, -20}, {L_X, L_Y, GOLD}},
             "House\nPopulation: -20\nMax Population: 50\n"
             "Contribution to Population Growth Rate: 20\nPopulation Growth: -2",
             "House\nPopulation: -20\nMax Population: 50\n"
             "50 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: 20\n-population\n"
             "Population Growth: -2 (Limited by Quota: 70)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // Contribution and quota 50 + 2147483648 both stop at the largest 32-bit value.
    InfoCase{"HouseOfLowestPopulation",
             {{2, 2, HOUSE, -2147483647 - 1}},
             "House\nPopulation: -2147483648\nMax Population: 50\n"
             "Contribution to Population Growth Rate: 2147483647\nPopulation Growth: 0",
             "House\nPopulation: -2147483648\nMax Population: 50\n"
             "50 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: 2147483647\n-population\n"
             "Population Growth: 0 (Limited by Quota: 2147483647)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // Two Houses of 10 beside it: maximum 750; R = 360 - 320 = 40, wanted 4, quota 450.
    InfoCase{"ApartmentBesideTwoHouses",
             {{2, 2, APARTMENT, 300},
              {L_X, L_Y, HOUSE, 10},
              {R_X, R_Y, HOUSE, 10},
              {U_X, U_Y, HOSPITAL}},
             "Apartment\nPopulation: 300\nMax Population: 750\n"
             "Contribution to Population Growth Rate: -300\nPopulation Growth: 4",
             "Apartment\nPopulation: 300\nMax Population: 750\n"
             "250 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: -300\n-population\n"
             "Population Growth: 4 (Limited by Quota: 450)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // Maximum 500; R = 60 - 1000 = -940, (1 - 2) * -940 / 10 = 94, but the quota is -500.
    InfoCase{"ApartmentBesideGoldMinesOverItsMaximum",
             {{2, 2, APARTMENT, 1000},
              {L_X, L_Y, GOLD},
              {R_X, R_Y, GOLD},
              {U_X, U_Y, CLINIC},
              {D_X, D_Y, HOUSE}},
             "Apartment\nPopulation: 1000\nMax Population: 500\n"
             "Contribution to Population Growth Rate: -1000\nPopulation Growth: -500",
             "Apartment\nPopulation: 1000\nMax Population: 500\n"
             "250 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: -1000\n-population\n"
             "Population Growth: -500 (Limited by Quota: -500)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"},
    // R = 60 - 100 = -40, (1 - 2) * -40 / 10 = 4, quota 150.
    InfoCase{"ApartmentGrowingFromNegativeRate",
             {{2, 2, APARTMENT, 100}, {L_X, L_Y, GOLD}, {R_X, R_Y, GOLD}, {U_X, U_Y, CLINIC}},
             "Apartment\nPopulation: 100\nMax Population: 250\n"
             "Contribution to Population Growth Rate: -100\nPopulation Growth: 4",
             "Apartment\nPopulation: 100\nMax Population: 250\n"
             "250 * (1 + Neighboring Residential Buildings)\n"
             "Contribution to Population Growth Rate: -100\n-population\n"
             "Population Growth: 4 (Limited by Quota: 150)\n"
             "(Population Growth Rate of the City * (Neighboring Health Buildings - "
             "Neighboring Gold Mines)) / 10"}};

// A further table needs both an instantiation like this one, or its rows never run, and a place in
// the list of EveryKindHasACase, or its kinds are reported as having no case.
INSTANTIATE_TEST_SUITE_P(Residential, InformationTest, testing::ValuesIn(RESIDENTIAL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A kind of the table whose texts no case above shows would go untested.
TEST(InformationTest, EveryKindHasACase) {
  // Goes through the game's own table of kinds, so a kind added there fails this test until a row
  // shows it.
  for (const BuildingKind& kind : BuildingKind::ALL) {
    bool shown = false;
    // Pointers, because an initializer list of the vectors themselves would copy every row.
    for (const std::vector<InfoCase>* cases : {&HEALTH_CASES, &REVENUE_CASES, &RESIDENTIAL_CASES}) {
      for (const InfoCase& c : *cases) {
        for (const Placed& placed : c.buildings) {
          // Only the building at (2,2) counts, since only its texts are compared; a kind that
          // merely stands beside it is not shown. The Silver Mine, for example, is found through
          // the revenue table alone. Once true, the flag stays true for the rest of the rows.
          shown = shown || (placed.x == 2 && placed.y == 2 && placed.type == kind.type);
        }
      }
    }
    // EXPECT lets the loop go on, so one run names all the kinds that lack a case.
    EXPECT_TRUE(shown) << kind.name << " has no case of its information texts";
  }
}

// The same two pointers are asked again after a turn, a construction and a demolition. Texts or
// figures kept from an earlier call would fail here, though they would pass the tables above,
// where each city is asked only once.
TEST(InformationTest, FiguresAreThoseOfTheMomentOfTheCall) {
  City city(10);
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {1, 1}));
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {1, 2}));
  // Taken once and used to the end: the test also relies on a building staying at its address
  // while turns pass and other cells change.
  const Building* house = city.get_at(1, 2);
  const Building* clinic = city.get_at(1, 1);
  // The Clinic next to it gives R = 60, so the new House wants (1 - 0) * 60 / 10 = 6, well within
  // its quota of 50.
  EXPECT_EQ(house->get_short_information(),
            "House\nPopulation: 0\nMax Population: 50\n"
            "Contribution to Population Growth Rate: 0\nPopulation Growth: 6");
  // Turns the growth of 6 just shown into inhabitants. They lower R to 60 - 6 = 54, and 54 / 10
  // loses its fraction.
  city.move_to_next_turn();
  // 6 inhabitants; R = 54, growth 5, quota 44.
  EXPECT_EQ(house->get_long_information(),
            "House\nPopulation: 6\nMax Population: 50\n"
            "50 * (1 + Neighboring Residential Buildings)\n"
            "Contribution to Population Growth Rate: -6\n-population\n"
            "Population Growth: 5 (Limited by Quota: 44)\n"
            "(Population Growth Rate of the City * (Neighboring Health Buildings - "
            "Neighboring Gold Mines)) / 10");
  // A second Clinic above the first halves its contribution.
  ASSERT_TRUE(city.construct_at(Building::CLINIC, {1, 0}));
  // 60 / (1 + 1): the Clinic itself was not touched, only its neighbour is new.
  EXPECT_EQ(clinic->get_short_information(), "Clinic\nContribution to Population Growth Rate: 30");
  // With the neighbour gone the divisor is 1 again, so the full 60 must come back.
  ASSERT_TRUE(city.demolish_at({1, 0}));
  EXPECT_EQ(clinic->get_short_information(), "Clinic\nContribution to Population Growth Rate: 60");
}

}  // namespace
