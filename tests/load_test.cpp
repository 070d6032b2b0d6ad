// Loading a saved city: what the loader accepts, what it refuses and why, and the neighbour links
// it rebuilds.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "City.h"
#include "CityGenerator.h"
#include "LargeText.h"
#include "NeighborCells.h"
#include "SaveFile.h"
#include "SmallCity.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Files the loader refuses.

struct RefusedFile {
  const char* name;
  std::string text;
  std::string error;
};

void PrintTo(const RefusedFile& file, std::ostream* out) {
  *out << file.name;
}

class LoadRefusesTest : public testing::TestWithParam<RefusedFile> {};

TEST_P(LoadRefusesTest, GivesNoCityAndSaysWhatFailed) {
  const RefusedFile& file = GetParam();
  const Result<std::unique_ptr<City>> from_text = SaveFile::read_text(file.text);
  EXPECT_FALSE(from_text.ok());
  EXPECT_EQ(from_text.error(), file.error);

  // The same bytes read from a file on disk.
  TempDir dir;
  const fs::path path = dir.path() / "city.txt";
  write_file(path, file.text);
  const Result<std::unique_ptr<City>> from_file = SaveFile::load(path.string());
  EXPECT_FALSE(from_file.ok());
  EXPECT_EQ(from_file.error(), file.error);
}

const std::string NOT_A_NUMBER = " is not a whole number within 32 bits";

INSTANTIATE_TEST_SUITE_P(
    BadFiles, LoadRefusesTest,
    testing::Values(
        RefusedFile{"Empty", "", "the grid size is missing"},
        RefusedFile{"OnlyWhitespace", " \n\t\r\n", "the grid size is missing"},
        RefusedFile{"CutAfterGridSize", "10\n", "the budget is missing"},
        RefusedFile{"CutAfterBudget", "10\n150\n", "the turn is missing"},
        RefusedFile{"NoCells", "10\n150\n1\n", "the cell (0,0) is missing"},
        // Cells run column by column: (0,0), (0,1), (1,0), (1,1).
        RefusedFile{"CutBeforeLastCell", "2\n150\n1\n0\n0\n1\n", "the cell (1,1) is missing"},
        RefusedFile{"HouseWithoutPopulation", "1\n150\n1\n5\n", "the cell (0,0) is missing"},
        RefusedFile{"ApartmentWithoutPopulation", "2\n150\n1\n0\n6", "the cell (0,1) is missing"},
        RefusedFile{"WordForBudget", "10\nabc\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"ByteOrderMarkNotFirst",
                    "10\n\xEF\xBB\xBF"
                    "150\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"ByteOrderMarkTwice",
                    "\xEF\xBB\xBF\xEF\xBB\xBF"
                    "1 150 1 0",
                    "the grid size" + NOT_A_NUMBER},
        RefusedFile{"DigitsThenLetters", "12abc\n150\n1\n", "the grid size" + NOT_A_NUMBER},
        RefusedFile{"NineDigitsThenALetter", "10\n123456789x\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"Fraction", "10\n1.5\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"Hexadecimal", "0x10\n150\n1\n", "the grid size" + NOT_A_NUMBER},
        RefusedFile{"Exponent", "1e1\n150\n1\n", "the grid size" + NOT_A_NUMBER},
        RefusedFile{"LonePlus", "10\n+\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"LoneMinus", "10\n-\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"PlusMinus", "10\n+-5\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"DoubleMinus", "10\n--5\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"DoublePlus", "10\n++5\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"NulInsideWord", std::string("10\n1\0\n1\n", 8), "the budget" + NOT_A_NUMBER},
        // One past the largest and one below the smallest 32-bit int.
        RefusedFile{"BudgetTooLarge", "10\n2147483648\n1\n", "the budget" + NOT_A_NUMBER},
        RefusedFile{"TurnTooSmall", "10\n150\n-2147483649\n", "the turn" + NOT_A_NUMBER},
        RefusedFile{"GridSizeFarTooLarge", "99999999999999999999\n150\n1\n",
                    "the grid size" + NOT_A_NUMBER},
        RefusedFile{"PopulationTooLarge", "1\n150\n1\n5 2147483648\n",
                    "the cell (0,0)" + NOT_A_NUMBER},
        RefusedFile{"WordForCode", "2\n150\n1\n0\nHouse\n0\n0\n", "the cell (0,1)" + NOT_A_NUMBER},
        RefusedFile{"HugeWordOfDigits", "10\n" + std::string(100000, '7') + "\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"HugeWordOfLetters", std::string(1 << 20, 'x'), "the grid size" + NOT_A_NUMBER},
        // Leading zeros take nothing from what follows them.
        RefusedFile{"LeadingZerosThenTooLarge",
                    "10\n" + std::string(70000, '0') + "2147483648\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"LeadingZerosThenALetter", "10\n" + std::string(100, '0') + "x\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"LeadingZerosThenSixtyFiveDigits",
                    "10\n" + std::string(100, '0') + std::string(65, '1') + "\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"ZerosAfterTheSign", "10\n-" + std::string(100, '0') + "-5\n1\n",
                    "the budget" + NOT_A_NUMBER},
        RefusedFile{"GridSizeZero", "0\n150\n1\n", "the grid size 0 is not between 1 and 1000"},
        RefusedFile{"GridSizeNegative", "-4\n150\n1\n",
                    "the grid size -4 is not between 1 and 1000"},
        // Refused on the header alone, before any cell is read.
        RefusedFile{"GridSizeAboveLimit", "1001\n150\n1\n",
                    "the grid size 1001 is not between 1 and 1000"},
        RefusedFile{"GridSizeLowest", "-2147483648\n150\n1\n",
                    "the grid size -2147483648 is not between 1 and 1000"},
        // A bad grid size is named even when nothing follows it.
        RefusedFile{"GridSizeZeroAlone", "0\n", "the grid size 0 is not between 1 and 1000"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

TEST(LoadTest, RefusesMissingFile) {
  TempDir dir;
  const Result<std::unique_ptr<City>> loaded = SaveFile::load((dir.path() / "absent.txt").string());
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "no such file or directory");
}

TEST(LoadTest, RefusesEmptyName) {
  const Result<std::unique_ptr<City>> loaded = SaveFile::load("");
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "no such file or directory");
}

TEST(LoadTest, RefusesDirectory) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  const Result<std::unique_ptr<City>> loaded = SaveFile::load((dir.path() / "folder").string());
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "it is a directory");
}

// An endless stream of NUL bytes is never read: a device is refused before anything is read.
TEST(LoadTest, RefusesEndlessWordWithoutHanging) {
  const Result<std::unique_ptr<City>> loaded = SaveFile::load("/dev/zero");
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "it is a device");
}

// ---------------------------------------------------------------------------------------------
// Files the loader accepts. Writing the loaded city out again shows everything it holds: grid
// size, budget, turn and every cell with its population, column by column.

struct AcceptedFile {
  const char* name;
  std::string text;
  std::string city;  // the loaded city written out
};

void PrintTo(const AcceptedFile& file, std::ostream* out) {
  *out << file.name;
}

class LoadAcceptsTest : public testing::TestWithParam<AcceptedFile> {};

TEST_P(LoadAcceptsTest, ReadsTheCityAsStored) {
  const AcceptedFile& file = GetParam();
  const Result<std::unique_ptr<City>> from_text = SaveFile::read_text(file.text);
  ASSERT_TRUE(from_text.ok()) << from_text.error();
  EXPECT_EQ(from_text.error(), "");
  EXPECT_EQ(first_difference(file.city, SaveFile::text(*from_text.value())), "");

  TempDir dir;
  const fs::path path = dir.path() / "city.txt";
  write_file(path, file.text);
  const Result<std::unique_ptr<City>> from_file = SaveFile::load(path.string());
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  EXPECT_EQ(first_difference(file.city, SaveFile::text(*from_file.value())), "");
}

// The 2 by 2 city that most cases below spell in different ways: a Clinic at (0,0), a House of
// 4 at (0,1), nothing at (1,0), a Silver Mine at (1,1).
const std::string SMALL_CITY = "2\n150\n1\n1\n5 4\n0\n3\n";

INSTANTIATE_TEST_SUITE_P(
    OddFiles, LoadAcceptsTest,
    testing::Values(
        AcceptedFile{"AsWritten", SMALL_CITY, SMALL_CITY},
        AcceptedFile{"CrLfLineEnds", "2\r\n150\r\n1\r\n1\r\n5 4\r\n0\r\n3\r\n", SMALL_CITY},
        AcceptedFile{"Tabs", "2\t150\t1\t1\t5\t4\t0\t3\t", SMALL_CITY},
        AcceptedFile{"AllOnOneLineWithoutNewline", "2 150 1 1 5 4 0 3", SMALL_CITY},
        AcceptedFile{"OtherWhitespace", "\n\n  2\v150\f1 \r 1\n\n5\n4\t\t0   3\n\n", SMALL_CITY},
        AcceptedFile{"PlusSigns", "+2 +150 +1 +1 +5 +4 +0 +3", SMALL_CITY},
        AcceptedFile{"LeadingZeros", "002 0150 01 01 05 004 00 03", SMALL_CITY},
        AcceptedFile{"MinusZero", "2 150 1 1 5 4 -0 3", SMALL_CITY},
        // As the console reads a number: any number of leading zeros, a budget of 150 with 62
        // of them as with 100,000 (more than the reader holds at once), and a run of zeros
        // alone, with a sign or without.
        AcceptedFile{"SixtyTwoLeadingZeros", "2 " + std::string(62, '0') + "150 1 1 5 4 0 3",
                     SMALL_CITY},
        AcceptedFile{
            "LeadingZerosPastWhatTheReaderHolds",
            "2 " + std::string(100000, '0') + "150 1 1 5 4 0 +" + std::string(70000, '0') + "3",
            SMALL_CITY},
        AcceptedFile{"ZerosAlone",
                     "2 150 1 " + std::string(80, '0') + " 5 4 -" + std::string(70000, '0') + " 3",
                     "2\n150\n1\n0\n5 4\n0\n3\n"},
        AcceptedFile{
            "LimitsWithLeadingZeros",
            "1 " + std::string(90, '0') + "2147483647 -" + std::string(90, '0') + "2147483648 0",
            "1\n2147483647\n-2147483648\n0\n"},
        AcceptedFile{"ContentAfterLastCell", SMALL_CITY + "garbage 7 -- 1.5\n", SMALL_CITY},
        AcceptedFile{"GridSizeOne", "1\n150\n1\n0\n", "1\n150\n1\n0\n"},
        AcceptedFile{"OddGridSize", "3 150 1 0 0 0 0 2 0 0 0 0",
                     "3\n150\n1\n0\n0\n0\n0\n2\n0\n0\n0\n0\n"},
        // A code that names no kind leaves its cell empty and reads nothing more for it: the
        // code after the last kind's empties (0,0), so 5 is the code of (0,1) and 3 its
        // population; -2 empties (1,0), 0 (1,1).
        AcceptedFile{"UnknownCodes",
                     "2 150 1 " + std::to_string(Building::TYPE_COUNT + 1) + " 5 3 -2 0",
                     "2\n150\n1\n0\n5 3\n0\n0\n"},
        AcceptedFile{"ExtremeCodes", "2 150 1 2147483647 -2147483648 6 9 0",
                     "2\n150\n1\n0\n0\n6 9\n0\n"},
        AcceptedFile{"ExtremeHeader", "1 2147483647 -2147483648 0",
                     "1\n2147483647\n-2147483648\n0\n"},
        AcceptedFile{"NegativeBudgetAndTurn", "1 -5 -7 0", "1\n-5\n-7\n0\n"},
        // Nine digits are read at once, ten the long way.
        AcceptedFile{"NineDigitsAndTen", "1 999999999 1000000000 0",
                     "1\n999999999\n1000000000\n0\n"},
        // As some editors write a file: the byte-order mark of UTF-8 first.
        AcceptedFile{"ByteOrderMark",
                     "\xEF\xBB\xBF"
                     "1\n150\n1\n0\n",
                     "1\n150\n1\n0\n"},
        // Populations are kept as stored, above the maximum (50 for a lone House) or below 0.
        AcceptedFile{"PopulationsOutOfBounds", "2 150 1 5 80 6 -3 0 5 2147483647",
                     "2\n150\n1\n5 80\n6 -3\n0\n5 2147483647\n"},
        AcceptedFile{"LowestPopulation", "1 150 1 6 -2147483648", "1\n150\n1\n6 -2147483648\n"}),
    [](const testing::TestParamInfo<AcceptedFile>& info) { return std::string(info.param.name); });

TEST(LoadTest, AcceptsLargestGridSize) {
  std::string text = "1000\n150\n1\n";
  for (int i = 0; i < 1000 * 1000; ++i) {
    text += "0\n";
  }
  text += "6 5\n";  // one cell too many: ignored
  const Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value()->get_grid_size(), 1000);
  EXPECT_TRUE(loaded.value()->is_empty_at(999, 999));
  EXPECT_EQ(loaded.value()->get_population(), 0);
}

TEST(LoadTest, ChargesNothingForLoadedBuildings) {
  // A Hospital (500) and a Gold Mine (400) in a city with a budget of 10.
  const Result<std::unique_ptr<City>> loaded = SaveFile::read_text("2 10 3 2 4 0 0");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value()->get_budget(), 10);
  EXPECT_EQ(loaded.value()->get_turn(), 3);
  ASSERT_NE(loaded.value()->get_at(0, 0), nullptr);
  EXPECT_EQ(loaded.value()->get_at(0, 0)->get_type(), Building::HOSPITAL);
  ASSERT_NE(loaded.value()->get_at(0, 1), nullptr);
  EXPECT_EQ(loaded.value()->get_at(0, 1)->get_type(), Building::GOLD_MINE);
}

// ---------------------------------------------------------------------------------------------
// Populations outside their bounds: kept until their building's next turn, then brought back.

struct StoredPopulations {
  const char* name;
  std::string text;
  // What the status shows once loaded.
  int revenue;
  int max_population;
  int population;
  int population_change;
  int growth_rate;
  // After one turn.
  int budget_after;
  std::string city_after;
};

void PrintTo(const StoredPopulations& city, std::ostream* out) {
  *out << city.name;
}

class StoredPopulationTest : public testing::TestWithParam<StoredPopulations> {};

TEST_P(StoredPopulationTest, KeptUntilTheNextTurn) {
  const StoredPopulations& stored = GetParam();
  Result<std::unique_ptr<City>> loaded = SaveFile::read_text(stored.text);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  City& city = *loaded.value();
  EXPECT_EQ(city.get_revenue(), stored.revenue);
  EXPECT_EQ(city.get_max_population(), stored.max_population);
  EXPECT_EQ(city.get_population(), stored.population);
  EXPECT_EQ(city.get_population_growth(), stored.population_change);
  EXPECT_EQ(city.get_population_growth_rate(), stored.growth_rate);
  city.move_to_next_turn();
  EXPECT_EQ(city.get_budget(), stored.budget_after);
  EXPECT_EQ(first_difference(stored.city_after, SaveFile::text(city)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Populations, StoredPopulationTest,
    testing::Values(
        // A House of 180 at (0,0) above an Apartment of -3 at (0,1): each is the other's one
        // residential neighbour, so the House holds at most 100, the Apartment 500.
        // Population 180 - 3 = 177, growth rate -177. No health building and no gold mine, so
        // both want 0: the House's growth is its quota 100 - 180 = -80, the Apartment's is
        // min(0, 503) = 0. After the turn: House 100, Apartment -3 + 0 raised to 0.
        StoredPopulations{"OverMaximumAndNegative", "2 150 1 5 180 6 -3 0 0", 0, 600, 177, -80,
                          -177, 150, "2\n150\n2\n5 100\n6 0\n0\n0\n"},
        // A House of -40 at (0,0) with a Silver Mine below it. The mine earns the city's
        // population plus its neighbours': -40 + -40 = -80, so the budget falls to 70. The
        // House (maximum 50, growth 0) is raised to 0.
        StoredPopulations{"NegativeRevenue", "2 150 1 5 -40 3 0 0", -80, 50, -40, 0, 40, 70,
                          "2\n70\n2\n5 0\n3\n0\n0\n"},
        // A lone Apartment of 1000 with a Clinic below it: maximum 250, growth rate
        // 60 - 1000 = -940, wanted (1 - 0) * -940 / 10 = -94, quota 250 - 1000 = -750: growth
        // -750, so it holds 250 after the turn.
        StoredPopulations{"ApartmentShedsItsExcess", "2 150 1 6 1000 1 0 0", 0, 250, 1000, -750,
                          -940, 150, "2\n150\n2\n6 250\n1\n0\n0\n"}),
    [](const testing::TestParamInfo<StoredPopulations>& info) {
      return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------------------------
// Neighbour links.

// Every building of a loaded city holds exactly the buildings in the cells around it, and each
// of those holds it back exactly once.
TEST(LoadTest, LinksEachBuildingToItsNeighbours) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    for (int grid_size : {1, 2, 5, 8}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(grid_size));
      CityGenerator::Options options;
      options.grid_size = grid_size;
      options.seed = seed;
      options.empty_percent = 30;
      const Result<std::unique_ptr<City>> loaded =
          SaveFile::read_text(CityGenerator::save_text(options));
      ASSERT_TRUE(loaded.ok()) << loaded.error();
      EXPECT_EQ(link_faults(*loaded.value()), "");
    }
  }
}

// A city loaded from a file and the same city built cell by cell in the same column-major
// order link the same pairs of buildings, and so show the same figures everywhere.
TEST(LoadTest, LinksTheSamePairsAsConstruction) {
  CityGenerator::Options options;
  options.grid_size = 9;
  options.seed = 7;
  options.empty_percent = 25;
  options.max_population = 0;  // construction starts every building empty
  options.budget = 1000000;
  const std::unique_ptr<City> loaded = CityGenerator::city(options);
  ASSERT_NE(loaded, nullptr);

  const std::unique_ptr<City> built = SmallCity::make(9, {}, 1000000);
  City& constructed = *built;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      if (const Building* building = loaded->get_at(x, y)) {
        ASSERT_TRUE(constructed.construct_at(building->get_type(), {x, y}));
      }
    }
  }

  int compared = 0;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      const Building* from_file = loaded->get_at(x, y);
      const Building* from_play = constructed.get_at(x, y);
      ASSERT_EQ(from_file == nullptr, from_play == nullptr);
      if (from_file == nullptr) {
        continue;
      }
      SCOPED_TRACE("cell (" + std::to_string(x) + "," + std::to_string(y) + ")");
      // Compare the neighbours by the cells they stand in.
      EXPECT_EQ(neighbor_cells(*loaded, *from_file), neighbor_cells(constructed, *from_play));
      EXPECT_EQ(from_file->get_long_information(), from_play->get_long_information());
      ++compared;
    }
  }
  EXPECT_GT(compared, 40);  // the seed fills about three quarters of the 81 cells
  EXPECT_EQ(loaded->get_revenue(), constructed.get_revenue());
  EXPECT_EQ(loaded->get_max_population(), constructed.get_max_population());
  EXPECT_EQ(loaded->get_population_growth(), constructed.get_population_growth());
  EXPECT_EQ(loaded->get_population_growth_rate(), constructed.get_population_growth_rate());
}

// The one building of each kind in a plus shape: the centre holds all four around it, and each
// arm only the centre.
TEST(LoadTest, LinksAllFourNeighboursOfAnInnerBuilding) {
  // Column-major on 3 by 3: (0,1) Clinic; (1,0) Hospital, (1,1) House of 7, (1,2) Gold Mine;
  // (2,1) Silver Mine.
  const Result<std::unique_ptr<City>> loaded =
      SaveFile::read_text("3 150 1  0 1 0  2 5 7 4  0 3 0");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const City& city = *loaded.value();
  const Building* centre = city.get_at(1, 1);
  ASSERT_NE(centre, nullptr);
  const std::vector<std::pair<int, int>> arms{{0, 1}, {1, 0}, {1, 2}, {2, 1}};
  EXPECT_EQ(neighbor_cells(city, *centre), arms);
  for (const auto& [x, y] : arms) {
    ASSERT_NE(city.get_at(x, y), nullptr);
    EXPECT_EQ(neighbor_cells(city, *city.get_at(x, y)), (std::vector<std::pair<int, int>>{{1, 1}}));
  }
  // The House sees two health buildings and one gold mine: growth rate 60 + 360 - 7 = 413,
  // wanted (2 - 1) * 413 / 10 = 41, quota 50 - 7 = 43.
  EXPECT_EQ(centre->get_population_growth(), 41);
  // Both mines earn 7 + 7 = 14.
  EXPECT_EQ(city.get_revenue(), 14 + 2 * 14);
}

}  // namespace
