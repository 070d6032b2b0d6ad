// Saving a city: the exact file it writes, a city that survives a save and a load unchanged, and
// saves that fail without harming what was there before.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "City.h"
#include "CityGenerator.h"
#include "GameEngine.h"
#include "LargeText.h"
#include "NeighborCells.h"
#include "SaveFile.h"
#include "SignalChain.h"
#include "SmallCity.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// A whole game on string streams: what it prints for the given input.
std::string play(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  GameEngine game(Console{in, out});
  game.run();
  return out.str();
}

const std::string START_MENU = "Please select:\n1. New Game\n2. Load Game\n> ";
const std::string FILENAME_PROMPT = "Please enter the filename: ";
const std::string MAIN_MENU = GameEngine::main_menu_text();

// The file of a city: header lines, then the cell lines column by column, "0" for every cell
// not listed.
std::string city_file(int grid_size, int budget, int turn,
                      const std::vector<std::pair<int, std::string>>& cells) {
  std::vector<std::string> lines(static_cast<std::size_t>(grid_size * grid_size), "0");
  for (const auto& [index, line] : cells) {
    lines[static_cast<std::size_t>(index)] = line;
  }
  std::string text = std::to_string(grid_size) + "\n" + std::to_string(budget) + "\n" +
                     std::to_string(turn) + "\n";
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The file a save writes.

TEST(SaveTest, WritesNewCityExactly) {
  std::string expected = "10\n150\n1\n";
  for (int i = 0; i < 100; ++i) {
    expected += "0\n";
  }
  const City city(10);
  EXPECT_SAME_TEXT(SaveFile::text(city), expected);

  TempDir dir;
  ASSERT_EQ(SaveFile::save(city, dir.file("new.txt")).error(), "");
  EXPECT_SAME_TEXT(read_file(dir.file("new.txt")), expected);
  EXPECT_EQ(dir.names(), std::set<std::string>{"new.txt"});
}

// A save tells the stamp of the file it put in place and the checksum of its text, and a load
// with the text gives the same: what the full screen remembers of a file to tell later whether
// it is still the one it loaded or saved.
TEST(SaveTest, TellsTheStampAndChecksumOfWhatItWrote) {
  TempDir dir;
  const std::string path = dir.file("told.txt");
  const std::unique_ptr<City> city = CityGenerator::city({});
  const Result<SaveFile::Written> written = SaveFile::save_telling(*city, path);
  ASSERT_TRUE(written) << written.error();
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(written.value().stamp, FileStamp::of(status));
  EXPECT_EQ(written.value().checksum, FileText::checksum_of(read_file(path)));

  const Result<SaveFile::Loaded> loaded = SaveFile::load_with_text(path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().file.text, read_file(path));
  EXPECT_EQ(loaded.value().file.stamp, written.value().stamp);
  EXPECT_EQ(loaded.value().file.checksum, written.value().checksum);
  EXPECT_EQ(SaveFile::text(*loaded.value().city), SaveFile::text(*city));

  // Saved again, the same text is a new file, with the same checksum.
  const Result<SaveFile::Written> again = SaveFile::save_telling(*city, path);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again.value().stamp.is_same_file(written.value().stamp));
  EXPECT_EQ(again.value().checksum, written.value().checksum);
  // A load refuses as the plain load does.
  EXPECT_EQ(SaveFile::load_with_text(dir.file("missing.txt")).error(), "no such file or directory");
  EXPECT_EQ(SaveFile::load_with_text(dir.path().string()).error(), "it is a directory");
}

// A 10 by 10 city with every kind of building, played for three turns:
//
//      x: 0 1 2 3     ... 9
//   y 1:    C
//   y 2:  E E A H
//   y 3:    S G
//   y 8:                  C
//   y 9:                  A
//
// A Silver Mine stood at (2,1) for a moment and was demolished before the first turn, so the
// Clinic at (1,1) and the Apartment at (2,2) were linked with it and unlinked again.
std::unique_ptr<City> played_city() {
  std::unique_ptr<City> loaded = SmallCity::make(10, {}, 100000);
  if (loaded == nullptr) {
    return nullptr;
  }
  City& city = *loaded;
  const std::array<std::pair<Building::Type, City::Coordinates>, 10> plan{{
      {Building::CLINIC, {1, 1}},
      {Building::HOUSE, {0, 2}},
      {Building::HOUSE, {1, 2}},
      {Building::SILVER_MINE, {2, 1}},
      {Building::APARTMENT, {2, 2}},
      {Building::HOSPITAL, {3, 2}},
      {Building::SILVER_MINE, {1, 3}},
      {Building::GOLD_MINE, {2, 3}},
      {Building::CLINIC, {9, 8}},
      {Building::APARTMENT, {9, 9}},
  }};
  for (const auto& [type, at] : plan) {
    EXPECT_TRUE(city.construct_at(type, at));
  }
  EXPECT_TRUE(city.demolish_at({2, 1}));
  for (int turn = 0; turn < 3; ++turn) {
    city.move_to_next_turn();
  }
  return loaded;
}

// Worked out by hand for the city above.
//
// Costs: 2 Clinics 100, 2 Houses 100, 2 Silver Mines 100, 2 Apartments 600, Hospital 500,
// Gold Mine 400: 1800, so the budget starts the first turn at 100000 - 1800 = 98200.
// Health: both Clinics 60 each (no health neighbour), the Hospital 360: 480 in all.
// Only two homes ever grow. The House at (1,2) (neighbours: House (0,2), Apartment (2,2),
// Clinic (1,1), Silver Mine (1,3); maximum 50 * 3 = 150) and the Apartment at (9,9) (Clinic
// (9,8) above it; maximum 250) each have one health neighbour and no gold mine. The House at
// (0,2) has neither; the Apartment at (2,2) has the Hospital and the Gold Mine, which cancel.
// Turn 1 -> 2: population 0, revenue 0; growth rate 480: each grows 48.
// Turn 2 -> 3: population 96; Silver Mine 96 + 48 = 144, Gold Mine (its neighbours are the
//   Silver Mine and the empty Apartment) 2 * 96 = 192: budget 98200 + 336 = 98536. Growth rate
//   480 - 96 = 384: each grows 38, to 86.
// Turn 3 -> 4: population 172; 172 + 86 = 258 and 2 * 172 = 344: budget 98536 + 602 = 99138.
//   Growth rate 308: each grows 30, to 116.
// Now: population 232, revenue 232 + 116 = 348 plus 2 * 232 = 464, that is 812; maximum
// 100 + 150 + 500 + 250 = 1000; growth rate 480 - 232 = 248, so each grows 24 next
// (quotas 34 and 134): change 48.
const std::string PLAYED_STATUS =
    "Turn: 4\nBudget: $99138\nRevenue: 812\nMax Population: 1000\nPopulation: 232\n"
    "Population Change: 48\nPopulation Growth Rate: 248\n";

const std::string PLAYED_MAP =
    "             \n"
    "   0123456789\n"
    "  +----------+\n"
    " 0|          |\n"
    " 1| C        |\n"
    " 2|EEAH      |\n"
    " 3| SG       |\n"
    " 4|          |\n"
    " 5|          |\n"
    " 6|          |\n"
    " 7|          |\n"
    " 8|         C|\n"
    " 9|         A|\n"
    "  +----------+\n";

// Cell (x,y) is line x * 10 + y of the cells.
const std::string PLAYED_FILE = city_file(10, 99138, 4,
                                          {{2, "5 0"},
                                           {11, "1"},
                                           {12, "5 116"},
                                           {13, "3"},
                                           {22, "6 0"},
                                           {23, "4"},
                                           {32, "2"},
                                           {98, "1"},
                                           {99, "6 116"}});

const std::string HOUSE_1_2_LONG =
    "House\nPopulation: 116\nMax Population: 150\n50 * (1 + Neighboring Residential Buildings)\n"
    "Contribution to Population Growth Rate: -116\n-population\n"
    "Population Growth: 24 (Limited by Quota: 34)\n"
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";

struct ShortInfo {
  City::Coordinates at;
  std::string text;
};

const std::vector<ShortInfo> PLAYED_SHORT_INFO{
    {{0, 2},
     "House\nPopulation: 0\nMax Population: 100\nContribution to Population Growth Rate: 0\n"
     "Population Growth: 0"},
    {{1, 1}, "Clinic\nContribution to Population Growth Rate: 60"},
    {{1, 2},
     "House\nPopulation: 116\nMax Population: 150\nContribution to Population Growth Rate: -116\n"
     "Population Growth: 24"},
    {{1, 3}, "Silver Mine\nRevenue: 348"},
    {{2, 2},
     "Apartment\nPopulation: 0\nMax Population: 500\nContribution to Population Growth Rate: 0\n"
     "Population Growth: 0"},
    {{2, 3}, "Gold Mine\nRevenue: 464"},
    {{3, 2}, "Hospital\nContribution to Population Growth Rate: 360"},
    {{9, 8}, "Clinic\nContribution to Population Growth Rate: 60"},
    {{9, 9},
     "Apartment\nPopulation: 116\nMax Population: 250\nContribution to Population Growth Rate: "
     "-116\nPopulation Growth: 24"},
};

// Everything two cities show, cell by cell.
void expect_same_city(const City& expected, const City& actual) {
  ASSERT_EQ(actual.get_grid_size(), expected.get_grid_size());
  EXPECT_EQ(actual.get_budget(), expected.get_budget());
  EXPECT_EQ(actual.get_turn(), expected.get_turn());
  EXPECT_EQ(actual.get_revenue(), expected.get_revenue());
  EXPECT_EQ(actual.get_max_population(), expected.get_max_population());
  EXPECT_EQ(actual.get_population(), expected.get_population());
  EXPECT_EQ(actual.get_population_growth(), expected.get_population_growth());
  EXPECT_EQ(actual.get_population_growth_rate(), expected.get_population_growth_rate());
  for (int x = 0; x < expected.get_grid_size(); ++x) {
    for (int y = 0; y < expected.get_grid_size(); ++y) {
      SCOPED_TRACE("cell (" + std::to_string(x) + "," + std::to_string(y) + ")");
      const Building* before = expected.get_at(x, y);
      const Building* after = actual.get_at(x, y);
      ASSERT_EQ(before == nullptr, after == nullptr);
      if (before == nullptr) {
        continue;
      }
      EXPECT_EQ(after->get_type(), before->get_type());
      EXPECT_EQ(after->get_population(), before->get_population());
      EXPECT_EQ(after->get_short_information(), before->get_short_information());
      EXPECT_EQ(after->get_long_information(), before->get_long_information());
      EXPECT_EQ(neighbor_cells(actual, *after), neighbor_cells(expected, *before));
    }
  }
}

TEST(RoundTripTest, PlayedCityWritesTheExpectedFile) {
  const std::unique_ptr<City> city = played_city();
  ASSERT_NE(city, nullptr);
  EXPECT_SAME_TEXT(SaveFile::text(*city), PLAYED_FILE);
  TempDir dir;
  ASSERT_EQ(SaveFile::save(*city, dir.file("played.txt")).error(), "");
  EXPECT_SAME_TEXT(read_file(dir.file("played.txt")), PLAYED_FILE);
}

TEST(RoundTripTest, LoadedCityIsTheSavedOne) {
  const std::unique_ptr<City> original = played_city();
  ASSERT_NE(original, nullptr);
  TempDir dir;
  ASSERT_EQ(SaveFile::save(*original, dir.file("played.txt")).error(), "");
  const Result<std::unique_ptr<City>> loaded = SaveFile::load(dir.file("played.txt"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();

  expect_same_city(*original, *loaded.value());
  for (const ShortInfo& info : PLAYED_SHORT_INFO) {
    ASSERT_NE(loaded.value()->get_at(info.at), nullptr);
    EXPECT_EQ(loaded.value()->get_at(info.at)->get_short_information(), info.text);
  }
  EXPECT_EQ(loaded.value()->get_at(1, 2)->get_long_information(), HOUSE_1_2_LONG);
  EXPECT_SAME_TEXT(SaveFile::text(*loaded.value()), PLAYED_FILE);

  // The demolished mine is gone from both: the buildings around it hold the same neighbours.
  const std::vector<std::pair<int, int>> around_apartment{{1, 2}, {2, 3}, {3, 2}};
  EXPECT_EQ(neighbor_cells(*original, *original->get_at(2, 2)), around_apartment);
  EXPECT_EQ(neighbor_cells(*loaded.value(), *loaded.value()->get_at(2, 2)), around_apartment);

  // And both go on alike.
  original->move_to_next_turn();
  loaded.value()->move_to_next_turn();
  expect_same_city(*original, *loaded.value());
  EXPECT_EQ(first_difference(SaveFile::text(*original), SaveFile::text(*loaded.value())), "");
}

// The game loads the saved city, shows what the player saw before saving, and saves it again
// to the same bytes.
TEST(RoundTripTest, GameShowsAndSavesTheLoadedCity) {
  TempDir dir;
  const std::string first = dir.file("played.txt");
  const std::string second = dir.file("again.txt");
  ASSERT_EQ(SaveFile::save(*played_city(), first).error(), "");

  const std::string output = play("2\n" + first + "\n5\n6\n4\n1 2\n8\n" + second + "\n9\n");
  const std::string expected = START_MENU + FILENAME_PROMPT + MAIN_MENU + PLAYED_STATUS + "\n" +
                               MAIN_MENU + PLAYED_MAP + "\n" + MAIN_MENU + "Please enter x y:\n> " +
                               HOUSE_1_2_LONG + "\n\n" + MAIN_MENU + FILENAME_PROMPT + "\n" +
                               MAIN_MENU;
  EXPECT_SAME_TEXT(output, expected);
  EXPECT_SAME_TEXT(read_file(second), PLAYED_FILE);
}

// Cities the generator makes, populations out of bounds included, and the same cities after a
// few turns.
TEST(RoundTripTest, GeneratedCitiesSaveToTheSameBytes) {
  struct Case {
    int grid_size;
    std::uint32_t seed;
    int min_population;
    int max_population;
  };
  const std::array<Case, 5> cases{{{1, 1, 0, 250},
                                   {3, 2, 0, 250},
                                   {10, 3, 0, 250},
                                   {17, 4, -1000, 100000},
                                   {20, 5, -2147483647 - 1, 2147483647}}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE("grid size " + std::to_string(c.grid_size));
    CityGenerator::Options options;
    options.grid_size = c.grid_size;
    options.seed = c.seed;
    options.min_population = c.min_population;
    options.max_population = c.max_population;
    options.budget = 12345;
    options.turn = 67;
    const std::string text = CityGenerator::save_text(options);
    const Result<std::unique_ptr<City>> loaded = SaveFile::read_text(text);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(first_difference(text, SaveFile::text(*loaded.value())), "");

    for (int turn = 0; turn < 3; ++turn) {
      loaded.value()->move_to_next_turn();
    }
    ASSERT_EQ(SaveFile::save(*loaded.value(), dir.file("generated.txt")).error(), "");
    const Result<std::unique_ptr<City>> again = SaveFile::load(dir.file("generated.txt"));
    ASSERT_TRUE(again.ok()) << again.error();
    expect_same_city(*loaded.value(), *again.value());
    EXPECT_EQ(
        first_difference(read_file(dir.file("generated.txt")), SaveFile::text(*again.value())), "");
  }
}

// The save transcript and the load transcript meet here: the game saves the file the load
// transcript starts from.
TEST(RoundTripTest, SaveTranscriptWritesTheLoadFixture) {
  const fs::path transcripts = fs::path(__FILE__).parent_path() / "transcripts";
  const std::string input = read_file(transcripts / "save_game.in");
  const std::string fixture = read_file(transcripts / "fixtures" / "load_saved_game.txt");
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(fixture.empty());

  TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const std::string output = play(input);
  fs::current_path(previous);

  EXPECT_SAME_TEXT(output, read_file(transcripts / "save_game.out"));
  EXPECT_SAME_TEXT(read_file(dir.path() / "save_game.txt"), fixture);
}

// ---------------------------------------------------------------------------------------------
// Replacing a file.

// A large city's text is handed on a piece at a time, however its cells are filled, so that
// saving never needs a copy of the whole text.
TEST(SaveTest, WritesLargeCitiesInPiecesOfBoundedSize) {
  CityGenerator::Options full;
  full.grid_size = 300;
  full.empty_percent = 0;
  const std::unique_ptr<City> cities[] = {CityGenerator::city(full), std::make_unique<City>(1000)};
  for (const std::unique_ptr<City>& city : cities) {
    ASSERT_NE(city, nullptr);
    std::string joined;
    std::size_t count = 0;
    SaveFile::Pieces pieces(*city);
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
      EXPECT_LE(piece.size(), SaveFile::PIECE_SIZE + 32);
      joined += piece;
      ++count;
    }
    EXPECT_EQ(first_difference(SaveFile::text(*city), joined), "");
    EXPECT_GT(count, joined.size() / (SaveFile::PIECE_SIZE + 32));
  }
}

// ---------------------------------------------------------------------------------------------
// Saves that fail. Each leaves the folder as it was: no temporary file, every existing file
// whole.

// Every kind of name a save can be given, and what the disk holds afterwards, is a table of its
// own: save_target_test.cpp.

// A write that stops part-way, here at the file size limit (as when the disk is full): the
// previous save stays as it was and the unfinished one disappears.
TEST(SaveTest, FailedWriteKeepsThePreviousSave) {
  TempDir dir;
  const std::string path = dir.file("city.txt");
  const std::string previous = SaveFile::text(City(1));
  write_file(path, previous);
  // A 50 by 50 city takes 9 + 2500 * 2 bytes, more than the limit of 4096.
  const std::optional<std::string> reason = run_with_file_size_limit(
      4096, [&] { return std::optional(SaveFile::save(City(50), path).error()); });
  ASSERT_TRUE(reason) << "the child set no limit or failed";
  EXPECT_EQ(*reason, "file too large");
  EXPECT_SAME_TEXT(read_file(path), previous);
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// Under a file size limit, with SIGXFSZ at its default action and the game's signal chain
// installed, as the game starts: the save fails and says why, and the game goes on.
TEST(SaveTest, GameGoesOnPastTheFileSizeLimit) {
  TempDir dir;
  const std::string path = dir.file("city.txt");
  write_file(path, "old save\n");
  const std::optional<std::string> output = run_in_child([&]() -> std::optional<std::string> {
    std::signal(SIGXFSZ, SIG_DFL);
    SignalChain::install();
    const rlimit limit{100, RLIM_INFINITY};  // a 10 by 10 city takes 209 bytes
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return std::nullopt;
    }
    return play("1\n10\n8\n" + path + "\n9\n");
  });
  ASSERT_TRUE(output) << "the game did not come back";
  EXPECT_EQ(*output, START_MENU + "Please enter grid size (Even number in 10 - 20): " + MAIN_MENU +
                         FILENAME_PROMPT + "Cannot save to " + path + ": file too large\n\n" +
                         MAIN_MENU);
  EXPECT_SAME_TEXT(read_file(path), "old save\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// The game's Save action: silent on success, one line on failure, and the game goes on.
TEST(SaveTest, GameReportsFailedSave) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  const std::string folder = dir.file("folder");
  const std::string good = dir.file("good.txt");
  const std::string output = play("1\n10\n8\n" + folder + "\n8\n" + good + "\n9\n");
  EXPECT_EQ(output, START_MENU + "Please enter grid size (Even number in 10 - 20): " + MAIN_MENU +
                        FILENAME_PROMPT + "Cannot save to " + folder + ": it is a directory\n\n" +
                        MAIN_MENU + FILENAME_PROMPT + "\n" + MAIN_MENU);
  EXPECT_SAME_TEXT(read_file(good), SaveFile::text(City(10)));
  EXPECT_EQ(dir.names(), (std::set<std::string>{"folder", "good.txt"}));
}

}  // namespace

// Two large texts that differ are reported by their sizes and where they part, in one line.
TEST(LargeTextTest, ReportsSizesAndTheFirstDifference) {
  const std::string large(600000, '0');
  std::string changed = large;
  changed[500000] = '\n';
  const struct {
    std::string_view expected;
    std::string_view actual;
    std::string report;
  } cases[] = {
      {large, large, ""},
      {"abc", "abd",
       "expected 3 bytes, got 3; first difference at byte 2 (line 1, column 3): expected "
       "\"ab[c\", got \"ab[d\""},
      {"ab", "abc",
       "expected 2 bytes, got 3; first difference at byte 2 (line 1, column 3): expected "
       "\"ab[\", got \"ab[c\""},
      {large, changed,
       "expected 600000 bytes, got 600000; first difference at byte 500000 (line 1, column "
       "500001): expected \"0000000000000000[0000000000000000\", got "
       "\"0000000000000000[\\n000000000000000\""},
      {"a\nbc\nde\n", "a\nbc\ndx\n",
       "expected 8 bytes, got 8; first difference at byte 6 (line 3, column 2): expected "
       "\"a\\nbc\\nd[e\\n\", got \"a\\nbc\\nd[x\\n\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_difference(c.expected, c.actual), c.report);
  }
}
