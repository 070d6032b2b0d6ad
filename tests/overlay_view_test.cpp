// An overlay in characters that read without colour: each figure on the scale of the largest in
// view, and a legend that names the overlay and its scale.

#include "OverlayView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BuildingKind.h"

namespace {

using Layer = OverlayView::Layer;

// Figures of a row of cells, from (0,0) rightwards.
MapOverlay::Figures row_of(std::vector<std::optional<std::int64_t>> cells, bool left_out = false) {
  MapOverlay::Figures figures;
  figures.area = {{0, 0}, static_cast<int>(cells.size()), 1};
  figures.cells = std::move(cells);
  figures.left_out = left_out;
  return figures;
}

const BuildingKind& kind(Building::Type type) {
  return BuildingKind::of(type);
}

struct Case {
  const char* name;
  OverlayView::Overlay overlay;
  MapOverlay::Figures figures;
  std::string cells;  // '_' where the map shows its own letter
  std::string legend;
};

TEST(OverlayViewTest, ShowsEachFigureOnTheScaleOfTheLargestInView) {
  const Case cases[] = {
      // 36 is just below a ninth of 325 and 37 just above it.
      {"people",
       {Layer::BUILD, &kind(Building::HOSPITAL)},
       row_of({325, 0, -3, std::nullopt, 36, 37}),
       "9.-_12",
       "Overlay: a Hospital here, people next turn: 1-9 up to +325, . none, - fewer"},
      {"revenue",
       {Layer::BUILD, &kind(Building::SILVER_MINE)},
       row_of({100, 50, 0}),
       "95.",
       "Overlay: a Silver Mine here, revenue next turn: 1-9 up to +100, . none"},
      {"nothing gained",
       {Layer::BUILD, &kind(Building::APARTMENT)},
       row_of({0, -5}),
       ".-",
       "Overlay: an Apartment here, people next turn: . none, - fewer"},
      {"left out",
       {Layer::BUILD, &kind(Building::CLINIC)},
       row_of({std::nullopt, std::nullopt}, true),
       "__",
       "Overlay: a Clinic here: left out, it would take a pass over every building"},
      // A population outside what play makes, as a loaded file may hold, shows at the nearer end.
      {"homes",
       {Layer::HOMES, nullptr},
       row_of({0, 9, 10, 99, 100, 150, -20, std::nullopt}),
       "0019**0_",
       "Overlay: how full each home is: 0-9 tenths, * full"},
      {"mines",
       {Layer::MINES, nullptr},
       row_of({1950, 0, 975, std::nullopt}),
       "9.5_",
       "Overlay: what each mine earns next turn: 1-9 up to 1950, . nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OverlayView::Shown shown = OverlayView::show(c.overlay, c.figures);
    std::string cells;
    for (const char cell : shown.cells) {
      cells += cell == '\0' ? '_' : cell;
    }
    EXPECT_EQ(cells, c.cells);
    ASSERT_FALSE(shown.legends.empty());
    EXPECT_EQ(shown.legends.front(), c.legend);
    // Each shorter form is shorter, down to one that fits a narrow panel.
    for (std::size_t i = 1; i < shown.legends.size(); ++i) {
      EXPECT_LT(shown.legends[i].size(), shown.legends[i - 1].size()) << shown.legends[i];
    }
    EXPECT_LE(shown.legends.back().size(), 40u) << shown.legends.back();
  }
}

// The key goes through a build of every kind of the table, then the homes, then the mines.
TEST(OverlayViewTest, CyclesThroughEveryKindThenTheHomesAndTheMines) {
  ASSERT_EQ(MapOverlay::COUNT, BuildingKind::ALL.size() + 2);
  for (std::size_t i = 0; i < BuildingKind::ALL.size(); ++i) {
    EXPECT_EQ(MapOverlay::overlay(i).layer, Layer::BUILD);
    EXPECT_EQ(MapOverlay::overlay(i).kind, &BuildingKind::ALL[i]);
  }
  EXPECT_EQ(MapOverlay::overlay(BuildingKind::ALL.size()).layer, Layer::HOMES);
  EXPECT_EQ(MapOverlay::overlay(BuildingKind::ALL.size() + 1).layer, Layer::MINES);
}

}  // namespace
