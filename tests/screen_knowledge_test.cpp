// What the full screen shows of the city's own knowledge, played key by key and drawn as text:
// the overlays and their legends, the list of best cells and its jump, the advisor's line, the
// frame that says where the map goes on, the terminal's cursor on the cell being played, and a
// hint line that reaches every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "CitySession.h"
#include "HintLine.h"
#include "MapOverlay.h"
#include "OverlayView.h"
#include "PreviewGain.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"
#include "ScreenLayout.h"
#include "SmallCity.h"
#include "TempDir.h"

namespace {

using Mode = ScreenGame::Mode;
using Key = ScreenKey;
using namespace small_city;

void type(ScreenGame& game, const std::string& text) {
  for (char c : text) {
    game.press(Key::typed(std::string(1, c)));
  }
}

void jump(ScreenGame& game, int x, int y) {
  type(game, "j");
  type(game, std::to_string(x) + " " + std::to_string(y));
  game.press(Key::pressed(Key::ENTER));
}

// The city of turn 36 whose growth stopped because its inhabitants used up the growth rate.
const std::string GROWTH_STOPPED =
    std::string(CITY_SOURCE_DIR) + "/tests/cities/growth_stopped.sav";

std::unique_ptr<ScreenGame> game_of(const std::string& file, int rows = 24, int columns = 80) {
  auto game = std::make_unique<ScreenGame>(file);
  game->resize(rows, columns);
  return game;
}

std::unique_ptr<ScreenGame> game_of(const TempDir& folder, const std::string& save_text,
                                    int rows = 24, int columns = 80) {
  std::ofstream(folder.file("city.sav"), std::ios::binary) << save_text;
  return game_of(folder.file("city.sav"), rows, columns);
}

// The preview's gain at the cursor for a build of the kind, as the overlay should show it.
std::optional<std::int64_t> previewed_gain(const ScreenGame& game, const BuildingKind& kind) {
  return previewed_gain(game.get_preview(), kind);
}

// o goes through every overlay of the list and back to the map alone; each figure in view is
// the preview's at the cursor, the legend heads the panel, and each overlay's characters stand on
// the map in place of what they speak of.
TEST(ScreenKnowledgeTest, TheOverlayKeyCyclesThroughEveryOverlayAndBack) {
  const auto game = game_of(GROWTH_STOPPED);
  jump(*game, 7, 5);
  ASSERT_TRUE(game->get_city()->is_empty_at(7, 5));
  ASSERT_FALSE(game->get_overlay().is_on());
  for (std::size_t i = 0; i < MapOverlay::COUNT; ++i) {
    type(*game, "o");
    ASSERT_TRUE(game->get_overlay().is_on());
    const MapOverlay::Overlay overlay = game->get_overlay().overlay();
    EXPECT_EQ(overlay.layer, MapOverlay::overlay(i).layer);
    EXPECT_EQ(overlay.kind, MapOverlay::overlay(i).kind);
    const MapOverlay::Figures* figures = game->get_overlay().figures();
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->area.columns, game->get_viewport().columns());
    EXPECT_EQ(figures->area.rows, game->get_viewport().rows());
    if (overlay.layer == MapOverlay::Layer::BUILD) {
      EXPECT_EQ(figures->at({7, 5}), previewed_gain(*game, *overlay.kind)) << overlay.kind->name;
    }
    const ScreenFrame frame = ScreenLayout::compose(*game);
    const OverlayView::Shown shown = OverlayView::show(overlay, *figures);
    EXPECT_NE(std::find(shown.legends.begin(), shown.legends.end(), frame.lines[0].substr(26)),
              shown.legends.end())
        << frame.lines[0];
    // The Apartment of 200 at (5,5), with room for 500: its letter, or how full it is.
    const char apartment = frame.lines[1 + 5][3 + 5];
    EXPECT_EQ(apartment, overlay.layer == MapOverlay::Layer::HOMES ? '4' : 'A') << frame.lines[6];
  }
  type(*game, "o");
  EXPECT_FALSE(game->get_overlay().is_on());
  EXPECT_EQ(game->get_overlay().figures(), nullptr);
  EXPECT_EQ(ScreenLayout::compose(*game).lines[0].substr(26), "Turn: 36");
  // Nothing was built, and nothing changed.
  EXPECT_FALSE(game->has_unsaved_changes());
}

// The overlay follows the view and the city: scrolled, or after a build, its figures are those
// of the cells in view as they now stand.
TEST(ScreenKnowledgeTest, TheOverlayFollowsTheViewAndTheCity) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(40, {{30, 30, HOUSE, 10}}, 1000), 24, 80);
  type(*game, "o");  // a Clinic's gain
  jump(*game, 31, 30);
  const MapOverlay::Figures* figures = game->get_overlay().figures();
  ASSERT_NE(figures, nullptr);
  EXPECT_TRUE(figures->area.contains({31, 30}));
  EXPECT_EQ(figures->at({31, 30}), previewed_gain(*game, BuildingKind::of(Building::CLINIC)));
  type(*game, "e");  // a House there: no gain shown on it any more
  figures = game->get_overlay().figures();
  ASSERT_NE(figures, nullptr);
  EXPECT_FALSE(figures->at({31, 30}).has_value());
  game->press(Key::pressed(Key::RIGHT));
  EXPECT_EQ(game->get_overlay().figures()->at({32, 30}),
            previewed_gain(*game, BuildingKind::of(Building::CLINIC)));
}

// b lists the best cell of each kind in the whole city; Up and Down pick, Enter jumps to the
// cell picked; any other key goes back where the cursor was.
TEST(ScreenKnowledgeTest, TheBestCellsListJumpsToTheCellPicked) {
  const auto game = game_of(GROWTH_STOPPED);
  type(*game, "b");
  ASSERT_EQ(game->get_mode(), Mode::BEST_CELLS);
  const BestCells::Table& table = game->get_best_cells().table();
  ASSERT_TRUE(table[HOSPITAL - 1].found.has_value());
  EXPECT_EQ(table[HOSPITAL - 1].found->at.x, 4);
  EXPECT_EQ(table[HOSPITAL - 1].found->at.y, 5);
  EXPECT_EQ(table[HOSPITAL - 1].found->gain, 325);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[0].substr(26), "Best cells of the whole city:");
  EXPECT_EQ(frame.lines[1].substr(26), "> c Clinic $50 at (4,5): +55 people");
  EXPECT_EQ(frame.lines[2].substr(26), "  h Hospital $500 at (4,5): +325 people");
  EXPECT_EQ(frame.lines.back(), "Up Down pick a kind  Enter jumps there  any other key goes back");
  game->press(Key::pressed(Key::DOWN));
  EXPECT_EQ(game->get_best_cells().pick(), 1u);
  EXPECT_EQ(ScreenLayout::compose(*game).lines[2].substr(26),
            "> h Hospital $500 at (4,5): +325 people");
  game->press(Key::pressed(Key::ENTER));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_cursor().x, 4);
  EXPECT_EQ(game->get_cursor().y, 5);
  // The preview at the cell it jumped to says the same of a Hospital.
  EXPECT_EQ(previewed_gain(*game, BuildingKind::of(Building::HOSPITAL)), 325);

  jump(*game, 0, 0);
  type(*game, "b");
  type(*game, "x");
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_cursor().x, 0);
  EXPECT_EQ(game->get_message(), "");
  EXPECT_FALSE(game->has_unsaved_changes());
}

// The advisor says why growth stopped, and what a build would bring; once a Hospital stands at
// the cell it names, the city grows again and the advisor says nothing.
TEST(ScreenKnowledgeTest, TheAdvisorSaysWhyGrowthStoppedUntilItStartsAgain) {
  const auto game = game_of(GROWTH_STOPPED);
  const CityAdvisor::Advice* advice = game->get_advice();
  ASSERT_NE(advice, nullptr);
  EXPECT_EQ(advice->reason, CityAdvisor::Reason::RATE_USED_UP);
  const std::vector<std::string> lines = ScreenLayout::compose(*game).lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " 9|     C              |  No growth: rate 8 used up; Hospital (4,5) +325"),
            lines.end())
      << testing::PrintToString(lines);
  jump(*game, 4, 5);
  type(*game, "h");
  ASSERT_EQ(game->get_message(), "Built a Hospital at (4,5) for $500");
  EXPECT_GT(game->get_next_turn().population_change, 0);
  advice = game->get_advice();
  ASSERT_NE(advice, nullptr);
  EXPECT_EQ(advice->reason, CityAdvisor::Reason::NONE);
}

// On a city of more than City::CHECKED_CELLS cells, the advisor gives the reason from the running
// figures after every change, and points to the list of best cells rather than search the city
// each time; where the city's figures are read building by building, it says nothing.
TEST(ScreenKnowledgeTest, OnALargeCityTheAdvisorPointsToTheBestCells) {
  // The city of turn 36, on a grid of 210 cells a side.
  auto loaded = SaveFile::load(GROWTH_STOPPED);
  ASSERT_TRUE(loaded.ok());
  const City& small = *loaded.value();
  std::vector<SmallCity::Placed> placed;
  for (int x = 0; x < small.get_grid_size(); ++x) {
    for (int y = 0; y < small.get_grid_size(); ++y) {
      if (const BuildingKind* kind = small.get_kind_at(x, y)) {
        placed.push_back({x, y, kind->type, small.get_at(x, y)->get_population()});
      }
    }
  }
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(210, placed, 21862, 36));
  ASSERT_GT(210u * 210u, City::CHECKED_CELLS);
  ASSERT_NE(game->get_advice(), nullptr);
  EXPECT_EQ(game->get_advice()->reason, CityAdvisor::Reason::RATE_USED_UP);
  EXPECT_FALSE(game->get_advice()->help.has_value());
  ASSERT_FALSE(game->get_advice_line().empty());
  EXPECT_EQ(game->get_advice_line().back(), "No growth: rate 8 used up; b best cells");
  // The list finds the Hospital the small city's advisor names.
  type(*game, "b");
  EXPECT_EQ(game->get_best_cells().table()[HOSPITAL - 1].found->gain, 325);

  const TempDir odd;
  const auto odd_game = game_of(odd, SmallCity::save_text(210, {{5, 5, HOUSE, -3000}}));
  EXPECT_TRUE(odd_game->get_advice_line().empty());
}

// The map's frame says where the map goes on beyond the view; a 20 x 20 city, the largest a new
// game offers, fits 80 x 24 whole.
TEST(ScreenKnowledgeTest, TheFrameSaysWhereTheMapGoesOn) {
  struct Case {
    const char* name;
    int rows;
    int columns;
    int x;
    int y;
    bool above, below, left, right;
  };
  const Case cases[] = {
      {"whole at 80 x 24", 24, 80, 19, 19, false, false, false, false},
      {"the first corner at 60 x 16", 16, 60, 0, 0, false, true, false, true},
      {"the far corner at 60 x 16", 16, 60, 19, 19, true, false, true, false},
      {"the middle at 60 x 16", 16, 60, 10, 15, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    const auto game = game_of(folder, SmallCity::save_text(20, {}), c.rows, c.columns);
    jump(*game, c.x, c.y);
    if (c.name[0] == 'w') {
      ASSERT_EQ(game->get_viewport().columns(), 20);
      ASSERT_EQ(game->get_viewport().rows(), 20);
    }
    const MapViewport& view = game->get_viewport();
    const ScreenFrame frame = ScreenLayout::compose(*game);
    const auto top = static_cast<std::size_t>(ScreenGeometry::MAP_TOP);
    const auto bottom = static_cast<std::size_t>(ScreenGeometry::FIRST_MAP_ROW + view.rows());
    const auto last = static_cast<std::size_t>(3 + view.columns());
    // The top edge: the columns' numbers, and ^ for the rest where the map goes on above.
    EXPECT_EQ(frame.lines[top].substr(0, 3), "  +");
    EXPECT_EQ(frame.lines[top].find('^') != std::string::npos, c.above) << frame.lines[top];
    EXPECT_EQ(frame.lines[top].find('-') != std::string::npos, !c.above) << frame.lines[top];
    EXPECT_EQ(
        frame.lines[bottom].substr(0, last + 1),
        "  +" + std::string(static_cast<std::size_t>(view.columns()), c.below ? 'v' : '-') + "+");
    for (std::size_t row = top + 1; row < bottom; ++row) {
      EXPECT_EQ(frame.lines[row][2], c.left ? '<' : '|') << frame.lines[row];
      EXPECT_EQ(frame.lines[row][last], c.right ? '>' : '|') << frame.lines[row];
    }
    // The terminal's cursor stands on the cursor's cell.
    EXPECT_EQ(frame.caret_row, ScreenGeometry::FIRST_MAP_ROW + c.y - view.origin().y);
    EXPECT_EQ(frame.caret_column, 3 + c.x - view.origin().x);
  }
}

// The terminal's cursor is on the map's cursor cell while the map is played, at the caret in a
// question, and hidden where neither is shown.
TEST(ScreenKnowledgeTest, TheTerminalsCursorIsWhereThePlayerWorks) {
  const auto game = game_of(GROWTH_STOPPED);
  for (const Key& key : {Key::pressed(Key::RIGHT), Key::pressed(Key::DOWN), Key::pressed(Key::DOWN),
                         Key::pressed(Key::END), Key::pressed(Key::PAGE_DOWN)}) {
    game->press(key);
    const ScreenFrame frame = ScreenLayout::compose(*game);
    EXPECT_EQ(frame.caret_row, 1 + game->get_cursor().y - game->get_viewport().origin().y);
    EXPECT_EQ(frame.caret_column, 3 + game->get_cursor().x - game->get_viewport().origin().x);
  }
  type(*game, "j");
  type(*game, "12");
  ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.caret_row, 22);
  EXPECT_EQ(frame.caret_column, static_cast<int>(game->get_prompt().size()) + 2);
  game->press(Key::pressed(Key::ESCAPE));
  type(*game, "?");
  frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.caret_row, -1);
}

// Tab shows the next page of the hint line where it cannot hold every hint: at 80 columns every
// command of the table, and every kind, is on one of its pages.
TEST(ScreenKnowledgeTest, TabReachesEveryKeyFromTheHintLine) {
  const auto game = game_of(GROWTH_STOPPED);
  const std::size_t pages = HintLine::map_hint_pages(80);
  ASSERT_GT(pages, 1u);
  std::string seen;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::string line = ScreenLayout::compose(*game).lines.back();
    EXPECT_EQ(line, HintLine::map_hints(80, page));
    EXPECT_LE(line.size(), 80u);
    seen += "  " + line + "  ";
    game->press(Key::pressed(Key::TAB));
  }
  EXPECT_EQ(ScreenLayout::compose(*game).lines.back(), HintLine::map_hints(80, 0));
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    EXPECT_NE(
        seen.find("  " + std::string(1, command.key) + " " + std::string(command.hint) + "  "),
        std::string::npos)
        << command.key;
  }
  EXPECT_NE(seen.find(ScreenKeys::building_keys() + " build"), std::string::npos);
  EXPECT_FALSE(game->message_is_refusal());
}

// The words the panel uses in short, and a home's quota, are explained where the player meets
// them; a build that changes no figure yet says so rather than that it does nothing.
TEST(ScreenKnowledgeTest, ThePanelsShortWordsAreExplained) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {{2, 5, HOUSE, 6}}, 100));
  jump(*game, 2, 5);
  type(*game, "l");
  std::vector<std::string> lines = ScreenLayout::compose(*game).lines;
  const auto shows = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(shows("(Limited by Quota: 44)"));
  EXPECT_TRUE(shows("(Quota: the room left, Max Population - Population)"));
  jump(*game, 7, 7);
  lines = ScreenLayout::compose(*game).lines;
  EXPECT_TRUE(shows("g Gold Mine $400: revenue 0 -> 12 (budget too low)"));
  // In a city of no people, a Gold Mine earns nothing yet.
  const auto empty = game_of(folder, SmallCity::save_text(10, {}, 100));
  lines = ScreenLayout::compose(*empty).lines;
  EXPECT_TRUE(shows("g Gold Mine $400: no figure changes now (budget too low)"))
      << testing::PrintToString(lines);
}

}  // namespace
