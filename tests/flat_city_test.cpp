// The benchmarks' yardstick (bench/FlatCity.cpp) against the game, on small cities of every kind:
// a kind that the yardstick does not know, or a rule it works out otherwise, fails here, in the
// quick loop, rather than only when the benchmarks run.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchCities.h"
#include "BuildingKind.h"
#include "FlatCity.h"
#include "LargeText.h"
#include "Result.h"
#include "SaveFile.h"
#include "TempDir.h"
#include "YardstickCheck.h"

namespace {

std::string read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct YardstickCase {
  const char* name;
  CityGenerator::Options options;
};

void PrintTo(const YardstickCase& c, std::ostream* out) {
  *out << c.name;
}

class FlatCityTest : public testing::TestWithParam<YardstickCase> {};

// Three turns on each, then the same status figures and the same saved city.
TEST_P(FlatCityTest, AgreesWithTheGame) {
  TempDir dir;
  const std::string file = dir.file("city.txt");
  ASSERT_TRUE(CityGenerator::save_file(GetParam().options, file));
  Result<std::unique_ptr<City>> loaded = SaveFile::load(file);
  ASSERT_TRUE(loaded) << loaded.error();
  City& game = *loaded.value();
  // The city holds every kind, so that the yardstick is tried on each.
  for (const BuildingKind& kind : BuildingKind::ALL) {
    bool found = false;
    for (int x = 0; x < game.get_grid_size() && !found; ++x) {
      for (int y = 0; y < game.get_grid_size() && !found; ++y) {
        found = game.get_kind_at({x, y}) == &kind;
      }
    }
    ASSERT_TRUE(found) << "the city has no " << kind.name << ": try another seed";
  }

  FlatCity flat;
  ASSERT_EQ(flat.load(file), "");
  EXPECT_EQ(yardstick_differs(game, flat, 3), "");
  const std::string flat_file = dir.file("flat.txt");
  ASSERT_EQ(flat.save(flat_file), "");
  EXPECT_SAME_TEXT(read_file(flat_file), SaveFile::text(game));
}

// The benchmarks' own city, full to the brim, and one with empty cells and homes far from full.
CityGenerator::Options with_room(int grid_size) {
  CityGenerator::Options options;
  options.grid_size = grid_size;
  options.seed = 7;
  options.empty_percent = 25;
  options.max_population = 60;
  options.budget = 500;
  options.turn = 3;
  return options;
}

INSTANTIATE_TEST_SUITE_P(Cities, FlatCityTest,
                         testing::Values(YardstickCase{"FullAsTheBenchmarks", full_city(16)},
                                         YardstickCase{"WithRoom", with_room(16)}),
                         [](const testing::TestParamInfo<YardstickCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
