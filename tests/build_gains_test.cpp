// What the map's overlays and the list of best cells show: each build's gain, worked out from
// the rules' locality, must be the figure the preview gives at that cell, on random cities of
// every sort, for every kind of the table; the best cell of each kind must be the first of the
// cells that gain the most; and the city must be left as it was.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BestCells.h"
#include "BuildGains.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityGenerator.h"
#include "CitySession.h"
#include "CityTally.h"
#include "MapOverlay.h"
#include "PreviewGain.h"
#include "Saturation.h"
#include "SmallCity.h"

namespace {

using namespace small_city;

struct RandomCity {
  const char* name;
  CityGenerator::Options options;
  // The part of the map in view; the whole city when it has no columns.
  CityArea view;
};

std::ostream& operator<<(std::ostream& out, const RandomCity& city) {
  return out << city.name;
}

CityGenerator::Options city_of(int size, std::uint32_t seed, int empty_percent, int low, int high,
                               int budget = 100000) {
  CityGenerator::Options options;
  options.grid_size = size;
  options.seed = seed;
  options.empty_percent = empty_percent;
  options.min_population = low;
  options.max_population = high;
  options.budget = budget;
  return options;
}

CityGenerator::Options with_choices(CityGenerator::Options options, std::vector<int> choices) {
  options.population_choices = std::move(choices);
  return options;
}

CityGenerator::Options full_homes(CityGenerator::Options options) {
  options.populations_up_to_maximum = true;
  return options;
}

// Cities whose growth rate is well below zero (many people), above it (few), where homes are
// full, where populations lie outside what play makes, where figures sit at the 32-bit limits,
// and large cities whose outlook the preview leaves out or keeps, seen through a view.
const RandomCity CITIES[] = {
    {"Crowded", city_of(12, 1, 40, 0, 250), {}},
    {"FewPeople", city_of(16, 2, 60, 0, 5), {}},
    {"Unpeopled", with_choices(city_of(14, 3, 50, 0, 0), {0}), {}},
    {"FullHomes", full_homes(city_of(18, 4, 30, 0, 0)), {}},
    {"Dense", city_of(15, 5, 15, 0, 3), {}},
    {"OddPopulations", with_choices(city_of(12, 6, 40, 0, 0), {-3000, 0, 7, 5000}), {}},
    {"AtTheLimits", with_choices(city_of(10, 7, 40, 0, 0), {INT_MIN, -1, 0, 40, INT_MAX}), {}},
    {"LargeOdd", with_choices(city_of(210, 9, 30, 0, 0), {-3000, 0, 7, 5000}), {{90, 120}, 30, 14}},
    {"LargeFewPeople", city_of(210, 10, 40, 0, 4), {{180, 196}, 30, 14}},
    // Homes as full as play makes them: the Population Change and the Revenue sit at the limits.
    {"LargeFullHomes", full_homes(city_of(210, 11, 20, 0, 0)), {{60, 30}, 30, 14}},
};

class BuildGainsTest : public ::testing::TestWithParam<RandomCity> {};

CityArea view_of(const RandomCity& random_city, const City& city) {
  return random_city.view.columns > 0 ? random_city.view : CityArea::whole(city);
}

// Each overlay of a build, over every cell in view, against the preview at that cell, and the
// best cell in view of each kind against the first of the cells whose preview gains the most.
TEST_P(BuildGainsTest, OverlaysAndBestCellsGiveThePreviewsFigures) {
  const RandomCity& random_city = GetParam();
  CitySession session;
  session.load(CityGenerator::city(random_city.options));
  const std::unique_ptr<City> city = CityGenerator::city(random_city.options);
  const CityArea view = view_of(random_city, *city);
  const std::uint64_t before = city->fingerprint();

  // The sums behind the outlook, held at the limits as the outlook holds them, are the outlook;
  // read from the running figures, they are what a pass over the buildings counts.
  const CityTally tally = CityTally::count(*city);
  const CityTally recounted = CityTally::recount(*city);
  EXPECT_EQ(tally.population_growth(), recounted.population_growth());
  EXPECT_EQ(tally.revenue(), recounted.revenue());
  EXPECT_EQ(tally.growth_rate(), recounted.growth_rate());
  EXPECT_EQ(tally.population(), recounted.population());
  EXPECT_EQ(tally.health(), recounted.health());
  EXPECT_EQ(tally.homes(), recounted.homes());
  EXPECT_EQ(tally.homes_beside_health(), recounted.homes_beside_health());
  for (int pull = -CityTally::PULL_RANGE; pull <= CityTally::PULL_RANGE; ++pull) {
    EXPECT_EQ(tally.homes_of_pull(pull).count, recounted.homes_of_pull(pull).count) << pull;
    EXPECT_EQ(tally.homes_of_pull(pull).with_room, recounted.homes_of_pull(pull).with_room) << pull;
  }
  for (const int rate : {-100000, -11, -1, 0, 9, 10, 360, 123456}) {
    EXPECT_EQ(tally.growth_at(rate), recounted.growth_at(rate)) << rate;
  }
  EXPECT_EQ(saturate(tally.population_growth()), session.outlook().population_growth);
  EXPECT_EQ(saturate(tally.revenue()), session.outlook().revenue);
  EXPECT_EQ(saturate(tally.growth_rate()), city->get_population_growth_rate());
  EXPECT_EQ(saturate(tally.population()), city->get_population());
  EXPECT_EQ(tally.growth_at(city->get_population_growth_rate()), tally.population_growth());

  std::vector<MapOverlay::Figures> overlays;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    overlays.push_back(MapOverlay::build_gains(*city, tally, kind, view));
  }
  const BestCells::Table best = BestCells::find(*city, tally, view);
  EXPECT_EQ(city->fingerprint(), before) << "the city was not left as it was";
  EXPECT_FALSE(city->drift().has_value());

  std::vector<std::optional<BestCells::Best::Found>> expected_best(BuildingKind::ALL.size());
  std::vector<bool> any_unknown(BuildingKind::ALL.size(), false);
  int empty_cells = 0;
  for (int x = view.origin.x; x < view.origin.x + view.columns; ++x) {
    for (int y = view.origin.y; y < view.origin.y + view.rows; ++y) {
      if (!city->is_empty_at(x, y)) {
        for (std::size_t k = 0; k < overlays.size(); ++k) {
          EXPECT_FALSE(overlays[k].at({x, y}).has_value())
              << "a gain shown on a building at " << x << "," << y;
        }
        continue;
      }
      ++empty_cells;
      const CitySession::Preview preview = session.preview_at({x, y});
      for (std::size_t k = 0; k < overlays.size(); ++k) {
        const std::optional<std::int64_t> expected = previewed_gain(preview, BuildingKind::ALL[k]);
        ASSERT_EQ(overlays[k].at({x, y}), expected)
            << BuildingKind::ALL[k].name << " at " << x << "," << y;
        if (!expected) {
          any_unknown[k] = true;
        } else if (!expected_best[k] || *expected > expected_best[k]->gain) {
          expected_best[k] = BestCells::Best::Found{{x, y}, *expected};
        }
      }
    }
  }
  ASSERT_GT(empty_cells, 0);
  for (std::size_t k = 0; k < best.size(); ++k) {
    const BuildingKind& kind = BuildingKind::ALL[k];
    EXPECT_EQ(overlays[k].left_out, any_unknown[k]) << kind.name;
    EXPECT_EQ(best[k].kind, &kind);
    EXPECT_EQ(best[k].affordable, city->can_construct(kind.type)) << kind.name;
    EXPECT_EQ(best[k].unknown, any_unknown[k]) << kind.name;
    ASSERT_EQ(best[k].found.has_value(), expected_best[k].has_value() && !any_unknown[k])
        << kind.name;
    if (best[k].found) {
      EXPECT_EQ(best[k].found->at.x, expected_best[k]->at.x) << kind.name;
      EXPECT_EQ(best[k].found->at.y, expected_best[k]->at.y) << kind.name;
      EXPECT_EQ(best[k].found->gain, expected_best[k]->gain) << kind.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RandomCities, BuildGainsTest, ::testing::ValuesIn(CITIES),
                         [](const auto& info) { return std::string(info.param.name); });

// Of cells that gain alike, the lowest column wins, then the lowest row: on an empty city every
// cell gains alike, and beside one House the cells left of it come before those right of it.
TEST(BestCellsTest, TiesGoToTheLowestColumnThenRow) {
  struct Case {
    const char* name;
    std::vector<SmallCity::Placed> placed;
    Building::Type kind;
    int x;
    int y;
  };
  const Case cases[] = {
      {"an empty city", {}, CLINIC, 0, 0},
      {"one House", {{4, 6, HOUSE, 10}}, CLINIC, 3, 6},
      {"two Houses in a column", {{4, 6, HOUSE, 10}, {4, 2, HOUSE, 10}}, CLINIC, 3, 2},
      {"a Clinic", {{5, 5, CLINIC}}, HOUSE, 4, 5},
      {"a House for a mine", {{7, 1, HOUSE, 30}}, SILVER, 6, 1},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<City> city = SmallCity::make(10, c.placed, 1000);
    const BestCells::Table best = BestCells::find(*city, CityTally::count(*city));
    const BestCells::Best& found = best[static_cast<std::size_t>(c.kind - 1)];
    ASSERT_TRUE(found.found.has_value()) << c.name;
    EXPECT_EQ(found.found->at.x, c.x) << c.name;
    EXPECT_EQ(found.found->at.y, c.y) << c.name;
  }
}

// The budget decides the mark, not the search: a Hospital is still found where the budget
// cannot pay for it; on a full city no kind finds a cell.
TEST(BestCellsTest, MarksWhatTheBudgetCannotPayAndFindsNothingOnAFullCity) {
  const std::unique_ptr<City> poor = SmallCity::make(10, {{3, 3, HOUSE, 5}}, 60);
  const BestCells::Table best = BestCells::find(*poor, CityTally::count(*poor));
  const BestCells::Best& clinic = best[CLINIC - 1];
  const BestCells::Best& hospital = best[HOSPITAL - 1];
  EXPECT_TRUE(clinic.affordable);
  EXPECT_FALSE(hospital.affordable);
  ASSERT_TRUE(hospital.found.has_value());
  // Beside the House of 5, which has room for 45: at the rate of 360 - 5 it wants 35 more people,
  // at the rate of 60 - 5 a Clinic leaves, 5.
  EXPECT_EQ(hospital.found->gain, 35);
  ASSERT_TRUE(clinic.found.has_value());
  EXPECT_EQ(clinic.found->gain, 5);

  CityGenerator::Options options;
  options.grid_size = 10;
  options.empty_percent = 0;
  const std::unique_ptr<City> full = CityGenerator::city(options);
  for (const BestCells::Best& kind : BestCells::find(*full, CityTally::count(*full))) {
    EXPECT_FALSE(kind.found.has_value()) << kind.kind->name;
    EXPECT_FALSE(kind.unknown) << kind.kind->name;
  }
}

// How full each home is and what each mine earns, cell by cell; nothing elsewhere.
TEST(MapOverlayTest, ShowsHowFullEachHomeIsAndWhatEachMineEarns) {
  // An Apartment of 125 beside a House of 50: room for 500 and 100.
  const std::unique_ptr<City> city = SmallCity::make(
      6,
      {{1, 1, APARTMENT, 125}, {2, 1, HOUSE, 100}, {3, 1, SILVER}, {1, 2, GOLD}, {4, 4, CLINIC}});
  const CityArea area{{1, 1}, 4, 4};
  const MapOverlay::Figures full = MapOverlay::fullness(*city, area);
  const MapOverlay::Figures earned = MapOverlay::earnings(*city, area);
  ASSERT_EQ(full.cells.size(), 16u);
  ASSERT_EQ(earned.cells.size(), 16u);
  EXPECT_EQ(full.at({1, 1}), 25);
  EXPECT_EQ(full.at({2, 1}), 100);
  // 225 people: the Silver Mine serves them and the House beside it; the Gold Mine, twice over,
  // them and the Apartment.
  EXPECT_EQ(earned.at({3, 1}), 225 + 100);
  EXPECT_EQ(earned.at({1, 2}), 2 * (225 + 125));
  for (int x = 1; x <= 4; ++x) {
    for (int y = 1; y <= 4; ++y) {
      const bool home = y == 1 && x <= 2;
      const bool mine = (x == 3 && y == 1) || (x == 1 && y == 2);
      EXPECT_EQ(full.at({x, y}).has_value(), home) << x << "," << y;
      EXPECT_EQ(earned.at({x, y}).has_value(), mine) << x << "," << y;
    }
  }
  // A view that reaches past the city's edge shows only the cells inside it.
  const MapOverlay::Figures corner = MapOverlay::fullness(*city, {{4, 4}, 10, 10});
  EXPECT_EQ(corner.cells.size(), 4u);
  EXPECT_EQ(corner.area.columns, 2);
}

}  // namespace
