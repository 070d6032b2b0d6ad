// The full screen as plain text: the whole screen of a small city, its paint, the labels of a
// large city scrolled to its far corner, the cells that clicks find, the help, the message line,
// and the notice of a terminal too small.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "CityGenerator.h"
#include "CityView.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"
#include "ScreenLayout.h"
#include "SmallCity.h"
#include "TempDir.h"

namespace {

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

std::unique_ptr<ScreenGame> game_of(const TempDir& folder, const std::string& save_text,
                                    int rows = 24, int columns = 80) {
  write_file(folder.file("city.sav"), save_text);
  auto game = std::make_unique<ScreenGame>(folder.file("city.sav"));
  game->resize(rows, columns);
  return game;
}

TEST(ScreenLayoutTest, ShowsTheWholeScreenOfASmallCity) {
  const TempDir folder;
  const auto game =
      game_of(folder, SmallCity::save_text(10, {{2, 5, HOUSE, 6}, {2, 4, CLINIC}}, 50, 2));
  jump(*game, 2, 5);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  const std::vector<std::string> expected{
      "                Turn: 2",
      "   0123456789   Budget: $50",
      "  +----------+  Revenue: 0",
      " 0|          |  Max Population: 50",
      " 1|          |  Population: 6",
      " 2|          |  Population Change: 5",
      " 3|          |  Population Growth Rate: 54",
      " 4|  C       |  File: \"" + folder.file("city.sav") + "\"",
      " 5|  E       |  No unsaved changes",
      " 6|          |  Next turn: population +5, budget 0",
      " 7|          |",
      " 8|          |  At (2,5):",
      " 9|          |  House",
      "  +----------+  Population: 6",
      "                Max Population: 50",
      "                Contribution to Population Growth Rate: -6",
      "                Population Growth: 5",
      "",
      "",
      "",
      "",
      "",
      "",
      "c h s g e a build  d demolish  n next turn  w save  l info  ? keys  q quit  u un",
  };
  EXPECT_EQ(frame.lines, expected);
  EXPECT_EQ(frame.caret_row, -1);
  // The status lines are the console dialogue's.
  const CityView::StatusLines status = CityView(*game->get_city()).status_lines();
  for (std::size_t i = 0; i < status.size(); ++i) {
    EXPECT_EQ(frame.lines[i].substr(16), status[i]);
  }
}

TEST(ScreenLayoutTest, PaintsEachCategoryAndTheCursor) {
  const TempDir folder;
  const auto game =
      game_of(folder, SmallCity::save_text(
                          10, {{0, 0, CLINIC}, {1, 0, GOLD}, {2, 0, APARTMENT}, {3, 0, HOSPITAL}}));
  jump(*game, 3, 0);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  ASSERT_EQ(frame.lines.size(), frame.paint.size());
  for (std::size_t row = 0; row < frame.lines.size(); ++row) {
    EXPECT_EQ(frame.lines[row].size(), frame.paint[row].size());
  }
  EXPECT_EQ(frame.lines[3].substr(0, 8), " 0|CGAH ");
  EXPECT_EQ(frame.paint[3].substr(0, 8), "   hrp# ");
  // The cursor on an empty cell is painted too, so that it shows.
  jump(*game, 4, 0);
  EXPECT_EQ(ScreenLayout::compose(*game).paint[3].substr(0, 8), "   hrph#");
}

TEST(ScreenLayoutTest, LabelsTheFarCornerOfTheLargestCity) {
  const TempDir folder;
  CityGenerator::Options options;
  options.grid_size = 1000;
  options.seed = 7;
  const auto game = game_of(folder, CityGenerator::save_text(options));
  jump(*game, 999, 999);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  const ScreenGeometry::Map geometry = ScreenGeometry::map(1000, 24, 80);
  ASSERT_EQ(geometry.label_width, 3);
  const int first_column = 1000 - geometry.view_columns;
  const int first_row = 1000 - geometry.view_rows;
  // A header line per digit, each column's number read downwards.
  for (int i = 0; i < geometry.view_columns; ++i) {
    std::string number;
    for (int line = 0; line < 3; ++line) {
      number += frame.lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(4 + i)];
    }
    EXPECT_EQ(number, std::to_string(first_column + i));
  }
  const CityView view(*game->get_city());
  for (int j = 0; j < geometry.view_rows; ++j) {
    const int y = first_row + j;
    const std::string& line = frame.lines[static_cast<std::size_t>(4 + j)];
    EXPECT_EQ(line.substr(0, 4), std::to_string(y) + "|");
    for (int i = 0; i < geometry.view_columns; ++i) {
      EXPECT_EQ(line[static_cast<std::size_t>(4 + i)], view.map_cell({first_column + i, y}));
    }
    EXPECT_EQ(line[static_cast<std::size_t>(4 + geometry.view_columns)], '|');
  }
  EXPECT_EQ(frame.paint[static_cast<std::size_t>(3 + geometry.view_rows)]
                       [static_cast<std::size_t>(3 + geometry.view_columns)],
            ScreenLayout::PAINT_CURSOR);
}

TEST(ScreenLayoutTest, ClicksFindTheCellsShown) {
  const TempDir folder;
  CityGenerator::Options options;
  options.grid_size = 150;
  const auto game = game_of(folder, CityGenerator::save_text(options));
  jump(*game, 120, 130);
  const ScreenGeometry::Map geometry = ScreenGeometry::map(150, 24, 80);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  const CityView view(*game->get_city());
  int found = 0;
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 80; ++column) {
      const std::optional<City::Coordinates> cell = game->cell_at(row, column);
      if (cell) {
        ++found;
        EXPECT_EQ(frame.lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                  view.map_cell(*cell));
      }
    }
  }
  EXPECT_EQ(found, geometry.view_columns * geometry.view_rows);
  const auto corner = game->cell_at(4, 4);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->x, game->get_view_origin().x);
  EXPECT_EQ(corner->y, game->get_view_origin().y);
}

TEST(ScreenLayoutTest, TellsATerminalThatIsTooSmall) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}), 15, 80);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[0], "The terminal is too small.");
  EXPECT_EQ(frame.lines[1], "80 x 15, needs 60 x 16");
  EXPECT_EQ(frame.lines[2], "q quits");
  // A changed city is asked about there.
  game->resize(24, 80);
  type(*game, "e");
  game->resize(15, 80);
  type(*game, "q");
  EXPECT_EQ(ScreenLayout::compose(*game).lines[2], "Save before quitting? (y/n/Esc)");
  type(*game, "y");
  EXPECT_EQ(ScreenLayout::compose(*game).lines[2], "Save to: " + folder.file("city.sav"));
  game->press(Key::pressed(Key::ESCAPE));
  game->resize(16, 60);
  EXPECT_EQ(ScreenLayout::compose(*game).lines[1], "   0123456789   Budget: $100");
}

TEST(ScreenLayoutTest, NoLineIsWiderThanTheTerminal) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(20, {{19, 19, APARTMENT, 100}}), 16, 60);
  jump(*game, 19, 19);
  type(*game, "l");
  for (const std::string& line : ScreenLayout::compose(*game).lines) {
    EXPECT_LE(line.size(), 60u) << line;
  }
  // The long information is broken into lines, not cut.
  game->resize(40, 70);
  std::string shown;
  for (const std::string& line : ScreenLayout::compose(*game).lines) {
    if (line.size() > 26) {
      shown += line.substr(26) + " ";
    }
  }
  EXPECT_NE(shown.find("(Population Growth Rate of the City * (Neighboring Health"),
            std::string::npos)
      << shown;
}

TEST(ScreenLayoutTest, PromptShowsTheEndOfTheAnswerWithTheCaret) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}));
  type(*game, "w");
  ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22], "Save to: " + folder.file("city.sav"));
  EXPECT_EQ(frame.caret_row, 22);
  EXPECT_EQ(frame.caret_column, static_cast<int>(frame.lines[22].size()));
  EXPECT_EQ(frame.lines[23], "Enter accepts  Esc cancels  Backspace erases");
  type(*game, std::string(100, 'z') + "END");
  frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22].size(), 79u);
  EXPECT_EQ(frame.lines[22].substr(76), "END");
  EXPECT_EQ(frame.caret_column, 79);
}

// A name from the command line may hold anything; the screen shows no control character, which
// could move the terminal's cursor or change its modes: the messages show them escaped.
TEST(ScreenLayoutTest, ControlCharactersInANameShowEscaped) {
  const TempDir folder;
  const std::string name = folder.file("a\nb\x1b[2Jc");
  write_file(name, SmallCity::save_text(10, {}));
  ScreenGame loaded(name);
  loaded.resize(24, 80);
  EXPECT_EQ(ScreenLayout::compose(loaded).lines[22], "Loaded " + folder.file("a\\nb\\033[2Jc"));

  ScreenGame refused(name + "\t");
  refused.resize(24, 80);
  const ScreenFrame frame = ScreenLayout::compose(refused);
  EXPECT_EQ(frame.lines[22].rfind("Cannot load ", 0), 0u) << frame.lines[22];
  EXPECT_EQ(frame.paint[22], std::string(frame.lines[22].size(), ScreenLayout::PAINT_REFUSAL));
  for (const std::string& line : frame.lines) {
    for (char c : line) {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << line;
    }
  }
}

TEST(ScreenLayoutTest, AsksBeforeQuitting) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}));
  type(*game, "eq");
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22], "Save before quitting? (y/n/Esc)");
  EXPECT_EQ(frame.lines[23], "y saves, then quits  n quits without saving  Esc goes back");
}

TEST(ScreenLayoutTest, HelpListsEveryKeyAndKind) {
  const std::vector<std::string> lines = ScreenLayout::help_lines(80);
  // A line for each key and kind, and no more: on 80 columns no rule breaks. A terminal of
  // fewer rows than these and the hint line cuts the help's end.
  EXPECT_LE(lines.size(), 25u);
  std::string text;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    text += line + "\n";
  }
  for (const char* key :
       {"arrow keys", "PgUp PgDn", "Home End", "c h s g e a", "\n  d ", "\n  n ", "\n  l ",
        "\n  w ", "\n  j ", "\n  ? ", "\n  q ", "\n  u ", "\n  r ", "\n  t "}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  EXPECT_NE(text.find("  C  Clinic        $50  adds 60 / (1 + health neighbours) to the growth "
                      "rate\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  A  Apartment    $300  houses up to 250 x (1 + home neighbours)\n"),
            std::string::npos)
      << text;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    EXPECT_NE(text.find(CityView::kind_rule(kind).substr(0, 20)), std::string::npos);
  }
}

// The hints and the help come from the table of keys: every command is on both, with its words.
TEST(ScreenLayoutTest, HintsAndHelpFollowTheTableOfKeys) {
  const std::string hints = ScreenLayout::map_hints();
  std::string help;
  for (const std::string& line : ScreenLayout::help_lines(80)) {
    help += line + "\n";
  }
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    if (!command.hint.empty()) {
      EXPECT_NE(hints.find("  " + std::string(1, command.key) + " " + std::string(command.hint)),
                std::string::npos)
          << command.key;
    }
    std::string line = "\n  " + std::string(1, command.key);
    line.resize(18, ' ');
    EXPECT_NE(help.find(line + std::string(command.help) + "\n"), std::string::npos) << command.key;
  }
  for (const BuildingKind& kind : BuildingKind::ALL) {
    EXPECT_NE(hints.find(ScreenKeys::lower(kind.map_letter)), std::string::npos) << kind.name;
  }
}

// The caret stands after the answer's last character, however many bytes its letters take.
TEST(ScreenLayoutTest, CaretCountsCharactersNotBytes) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}));
  type(*game, "j");
  game->press(Key::typed("\xc3\xa9"));
  game->press(Key::typed("\xe2\x82\xac"));
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22], "Jump to x y: \xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(frame.caret_column, 15);
}

TEST(ScreenLayoutTest, ColourOnlyWhenNotRefused) {
  struct Case {
    const char* no_color;
    const char* term;
    bool colour;
  };
  for (const Case& c :
       {Case{nullptr, "xterm-256color", true}, Case{"", "xterm", true}, Case{"1", "xterm", false},
        Case{nullptr, "dumb", false}, Case{nullptr, nullptr, true}}) {
    EXPECT_EQ(ScreenLayout::wants_colour(c.no_color, c.term), c.colour)
        << (c.no_color ? c.no_color : "unset") << " " << (c.term ? c.term : "unset");
  }
}

}  // namespace

// The panel's text beside the map, from the column where it starts, a line a row.
std::vector<std::string> panel_of(const ScreenFrame& frame) {
  std::vector<std::string> panel;
  for (const std::string& line : frame.lines) {
    panel.push_back(line.size() > 16 ? line.substr(16) : "");
  }
  return panel;
}

bool shows(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ScreenLayoutTest, PanelTellsTheFileTheChangesAndTheNextTurn) {
  ScreenGame game(std::nullopt);
  game.resize(24, 80);
  type(game, "n10");
  game.press(Key::pressed(Key::ENTER));
  std::vector<std::string> panel = panel_of(ScreenLayout::compose(game));
  EXPECT_TRUE(shows(panel, "File: not saved yet"));
  EXPECT_TRUE(shows(panel, "No unsaved changes"));
  EXPECT_TRUE(shows(panel, "Next turn: population 0, budget 0"));

  // A House beside a Clinic, and a Silver Mine beside the House.
  type(game, "e");
  game.press(Key::pressed(Key::RIGHT));
  type(game, "c");
  game.press(Key::pressed(Key::LEFT));
  game.press(Key::pressed(Key::DOWN));
  type(game, "sn");
  panel = panel_of(ScreenLayout::compose(game));
  EXPECT_TRUE(shows(panel, "Unsaved changes"));
  const City::NextTurn next = game.get_city()->get_next_turn();
  ASSERT_GT(next.population_change, 0);
  ASSERT_GT(next.budget_change, 0);
  EXPECT_TRUE(shows(panel, "Next turn: population +" + std::to_string(next.population_change) +
                               ", budget +" + std::to_string(next.budget_change)));

  const TempDir folder;
  const auto loaded = game_of(folder, SmallCity::save_text(10, {}));
  EXPECT_TRUE(
      shows(panel_of(ScreenLayout::compose(*loaded)), "File: \"" + folder.file("city.sav") + "\""))
      << "the name is long, but the panel breaks it";
}

// Only the screen marks a figure held at a 32-bit limit: the console's status keeps its words.
TEST(ScreenLayoutTest, MarksAFigureHeldAtTheLimit) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}, 2147483647, 5));
  const std::vector<std::string> panel = panel_of(ScreenLayout::compose(*game));
  EXPECT_TRUE(shows(panel, "Budget: $2147483647 (at the limit)"));
  EXPECT_TRUE(shows(panel, "Turn: 5"));
  EXPECT_EQ(CityView(*game->get_city()).status_lines()[1], "Budget: $2147483647");

  const auto below = game_of(folder, SmallCity::save_text(10, {}, 2147483646, 5));
  EXPECT_TRUE(shows(panel_of(ScreenLayout::compose(*below)), "Budget: $2147483646"));
}

// The chart takes every row above the hint line, in blocks or in ASCII as the terminal takes.
TEST(ScreenLayoutTest, ChartFillsTheScreen) {
  for (const bool utf8 : {false, true}) {
    const TempDir folder;
    const auto game =
        game_of(folder, SmallCity::save_text(10, {{1, 1, CLINIC}, {1, 2, HOUSE, 4}}), 20, 70);
    game->set_utf8(utf8);
    type(*game, "nnnt");
    const ScreenFrame frame = ScreenLayout::compose(*game);
    const std::vector<std::string> chart = game->get_chart().lines(70, 19, utf8);
    ASSERT_EQ(frame.lines.size(), 20u);
    for (std::size_t row = 0; row < chart.size(); ++row) {
      EXPECT_EQ(frame.lines[row], chart[row]) << "row " << row << (utf8 ? " in UTF-8" : "");
    }
    EXPECT_EQ(frame.lines.back(), "Any key goes back to the map");
  }
}
