// The full screen as plain text: the whole screen of a small city, its paint, the labels of a
// large city scrolled to its far corner, the cells that clicks find, the help, the message line,
// and the notice of a terminal too small.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <memory>
#include <optional>
#include <regex>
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
#include "Utf8Locale.h"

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

// The kinds' letters as the hint line and the help give them, "c h s ...", each with its price
// ("c$50 h$500 ...") when `priced`.
std::string kind_letters(bool priced = false) {
  std::string letters;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    letters += std::string(letters.empty() ? "" : " ") + ScreenKeys::lower(kind.map_letter);
    if (priced) {
      letters += "$" + std::to_string(kind.price);
    }
  }
  return letters;
}

// The hint line from the tables: the kinds' letters, then the hinted commands in the table's
// order, through the one that does `last`.
std::string hints_through(ScreenKeys::Action last, bool priced = false) {
  std::string hints = kind_letters(priced) + " build";
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    if (!command.hint.empty()) {
      hints += "  " + std::string(1, command.key) + " " + std::string(command.hint);
    }
    if (command.action == last) {
      break;
    }
  }
  return hints;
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
      "                Demolishing takes away: room for 50, 6 living there, growth 5",
      "                next turn",
      "",
      "",
      "",
      hints_through(ScreenKeys::Action::QUIT),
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
  EXPECT_EQ(frame.lines[23], "Enter accepts  Esc cancels  arrows Home End move  ^U ^W ^K erase");
  type(*game, std::string(100, 'z') + "END");
  frame = ScreenLayout::compose(*game);
  // The question stays; the answer scrolls beside it, the caret in the last column but one.
  EXPECT_EQ(frame.lines[22].rfind("Save to: zzz", 0), 0u) << frame.lines[22];
  EXPECT_EQ(frame.lines[22].size(), 78u);
  EXPECT_EQ(frame.lines[22].substr(75), "END");
  EXPECT_EQ(frame.caret_column, 78);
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
  std::string text;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    text += line + "\n";
  }
  for (const char* key : {"arrow keys", "PgUp PgDn", "Home End"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  // The kinds' letters as one key: what they do starts where the commands' words start, or two
  // blanks after the last letter when there are too many letters for that column.
  const ScreenKeys::Command& first = ScreenKeys::COMMANDS.front();
  const std::size_t at_command = text.find("\n  " + std::string(1, first.key) + " ");
  ASSERT_NE(at_command, std::string::npos);
  const std::size_t column = text.find(first.help, at_command) - at_command - 1;
  const std::string letters = "\n  " + kind_letters();
  const std::size_t at_kinds = text.find(letters);
  ASSERT_NE(at_kinds, std::string::npos) << letters;
  const std::size_t words = std::max(column, letters.size() + 1);
  EXPECT_EQ(text.substr(at_kinds + letters.size(), words - (letters.size() - 1)),
            std::string(words - (letters.size() - 1), ' '))
      << text.substr(at_kinds, 80);
  EXPECT_EQ(text.substr(at_kinds + 1 + words, 15), "build that kind") << text.substr(at_kinds, 80);
  // Each kind's row: its letter, its name and its price in columns, then its rule as the
  // console's information words it.
  for (const BuildingKind& kind : BuildingKind::ALL) {
    std::string name(kind.name);
    name.resize(12, ' ');
    std::string price = "$" + std::to_string(kind.price);
    price.insert(0, 5 - price.size(), ' ');
    const std::string row = "\n  " + std::string(1, kind.map_letter) + "  " + name + price + "  " +
                            CityView::kind_rule(kind).substr(0, 20);
    EXPECT_NE(text.find(row), std::string::npos) << row;
  }
}

// The help explains what a newcomer trips on: how a home grows, each figure of the status, the
// keys of a question.
TEST(ScreenLayoutTest, HelpExplainsTheFiguresAndHowAHomeGrows) {
  std::string text;
  for (const std::string& line : ScreenLayout::help_lines(80)) {
    text += line + "\n";
  }
  std::string homes = CityView::any_kind_of(Building::RESIDENTIAL);
  homes.front() = 'A';
  const std::string grows = homes + " grows only beside " + CityView::any_kind_of(Building::HEALTH);
  for (const char* words :
       {"beside it holds it back", "no home grows past its capacity", "\n  F1 ", "\n  the wheel ",
        "Ctrl-U Ctrl-K", "Ctrl-W", "Ctrl-A", "\n  Population Change ",
        "\n  Population Growth Rate  ", "\n  Revenue ", "\n  Budget ", "\n  Max Population "}) {
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  }
  // The kinds named in how a home grows are those of the table, however the lines break.
  const std::string flowing = std::regex_replace(text, std::regex("\n +"), " ");
  EXPECT_NE(flowing.find(grows), std::string::npos) << grows << "\n" << flowing;
}

// At the smallest terminal the game takes, the help scrolls to its very last line and back.
TEST(ScreenLayoutTest, HelpScrollsToItsEndOnTheSmallestTerminal) {
  const std::vector<std::string> help = ScreenLayout::help_lines(60);
  ScreenGame game(std::nullopt);
  game.resize(16, 60);
  game.press(Key::typed("?"));
  ASSERT_EQ(game.get_mode(), ScreenGame::Mode::HELP);
  ScreenFrame frame = ScreenLayout::compose(game);
  EXPECT_EQ(frame.lines[0], help.front());
  EXPECT_EQ(frame.lines[15].rfind("Lines 1-15 of " + std::to_string(help.size()), 0), 0u)
      << frame.lines[15];
  for (int i = 0; i < 10; ++i) {
    game.press(Key::pressed(Key::PAGE_DOWN));
    frame = ScreenLayout::compose(game);
  }
  EXPECT_EQ(frame.lines[14], help.back());
  EXPECT_EQ(frame.lines[0], help[help.size() - 15]);
  game.press(Key::pressed(Key::UP));
  EXPECT_EQ(ScreenLayout::compose(game).lines[14], help[help.size() - 2]);
  game.press(Key::pressed(Key::PAGE_UP));
  game.press(Key::pressed(Key::HOME));
  EXPECT_EQ(ScreenLayout::compose(game).lines[0], help.front());
  game.press(Key::pressed(Key::DOWN));
  EXPECT_EQ(ScreenLayout::compose(game).lines[0], help[1]);
  // Any other key goes back to where the help was opened: here the start screen.
  game.press(Key::typed("x"));
  EXPECT_EQ(game.get_mode(), ScreenGame::Mode::START);
  game.press(Key::function(1));
  EXPECT_EQ(game.get_mode(), ScreenGame::Mode::HELP);
  EXPECT_EQ(ScreenLayout::compose(game).lines[0], help.front());
}

// The hint line shows prices where there is room, drops hints where there is not, and always
// keeps the two a newcomer needs most.
TEST(ScreenLayoutTest, HintsFitTheWidthAndKeepHelpAndQuit) {
  struct Case {
    int columns;
    bool prices;
    bool demolish;
  };
  for (const Case& c : {Case{200, true, true}, Case{120, true, true}, Case{80, false, true},
                        Case{60, false, true}, Case{40, false, false}, Case{20, false, false}}) {
    const std::string hints = ScreenLayout::map_hints(c.columns);
    EXPECT_LE(hints.size(), static_cast<std::size_t>(std::max(c.columns, 15))) << hints;
    EXPECT_NE(hints.find("? keys"), std::string::npos) << hints;
    EXPECT_NE(hints.find("q quit"), std::string::npos) << hints;
    EXPECT_EQ(hints.starts_with(kind_letters(true)), c.prices) << hints;
    EXPECT_EQ(hints.find("d demolish") != std::string::npos, c.demolish) << hints;
  }
  // With room, every kind with its price and every hinted key; on 80 columns the kinds lose
  // their prices and the keys at the end of the table their hints, down to the quit key.
  EXPECT_EQ(ScreenLayout::map_hints(), hints_through(ScreenKeys::COMMANDS.back().action, true));
  EXPECT_EQ(ScreenLayout::map_hints(80), hints_through(ScreenKeys::Action::QUIT));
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

// Wide characters take two columns and combining marks none, as the terminal draws them: the
// caret stands where the terminal will show the character under it.
class ScreenLayoutWideTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!locale.found()) {
      GTEST_SKIP() << "no UTF-8 locale on this machine: display widths cannot be checked";
    }
  }

 private:
  const Utf8Locale locale;
};

TEST_F(ScreenLayoutWideTest, CaretGoesByDisplayColumns) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}));
  type(*game, "j");
  game->press(
      Key::pasted("\xe6\xbc\xa2\xe5\xad\x97"
                  "e\xcc\x81"));  // two CJK, e and an accent
  ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22],
            "Jump to x y: \xe6\xbc\xa2\xe5\xad\x97"
            "e\xcc\x81");
  EXPECT_EQ(frame.caret_column, 13 + 2 + 2 + 1);
  game->press(Key::pressed(Key::LEFT));
  EXPECT_EQ(ScreenLayout::compose(*game).caret_column, 13 + 2 + 2);
  game->press(Key::pressed(Key::LEFT));
  EXPECT_EQ(ScreenLayout::compose(*game).caret_column, 13 + 2);

  // A long answer of wide characters scrolls by columns: the caret at its end stays on screen and
  // the line never holds more columns than the terminal.
  game->press(Key::pressed(Key::END));
  for (int i = 0; i < 60; ++i) {
    game->press(Key::typed("\xe5\xad\x97"));
  }
  frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22].rfind("Jump to x y: ", 0), 0u);
  EXPECT_GE(frame.caret_column, 76);
  EXPECT_LE(frame.caret_column, 79);
  const std::string answer = frame.lines[22].substr(13);
  EXPECT_LE(13 + answer.size() / 3 * 2, 80u) << frame.lines[22];
  game->press(Key::pressed(Key::HOME));
  frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.caret_column, 13);
  EXPECT_EQ(frame.lines[22].rfind("Jump to x y: \xe6\xbc\xa2", 0), 0u);
}

// A refused answer stays on the message line to be mended; the reason takes the hint line.
TEST(ScreenLayoutTest, RefusedAnswerStaysWithItsReason) {
  ScreenGame game(std::nullopt);
  game.resize(24, 80);
  type(game, "n13");
  game.press(Key::pressed(Key::ENTER));
  const ScreenFrame frame = ScreenLayout::compose(game);
  EXPECT_EQ(frame.lines[22], "Size of the new city (an even number from 10 to 20): 13");
  EXPECT_EQ(frame.lines[23], "The size of a new city is an even number from 10 to 20");
  EXPECT_EQ(frame.paint[23], std::string(frame.lines[23].size(), ScreenLayout::PAINT_REFUSAL));
}

// A narrow terminal keeps the answer in view and shortens the question.
TEST(ScreenLayoutTest, NarrowPromptKeepsRoomForTheAnswer) {
  ScreenGame game(std::nullopt);
  game.resize(16, 60);
  type(game, "n1");
  const ScreenFrame frame = ScreenLayout::compose(game);
  EXPECT_EQ(frame.lines[14].size(), 40u) << frame.lines[14];
  EXPECT_EQ(frame.lines[14].substr(frame.lines[14].size() - 4), "): 1");
  EXPECT_EQ(frame.caret_column, 40);
}

// On an empty cell the panel says what each kind would do there, by the city's own reckoning,
// and which the budget cannot pay.
TEST(ScreenLayoutTest, EmptyCellPreviewsEveryKind) {
  const TempDir folder;
  const auto game = game_of(
      folder, SmallCity::save_text(10, {{2, 5, HOUSE, 6}, {3, 4, CLINIC}, {1, 4, HOUSE, 20}}, 60));
  jump(*game, 2, 4);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  std::string panel;
  for (const std::string& line : frame.lines) {
    panel += (line.size() > 16 ? line.substr(16) : "") + "\n";
  }
  const City& city = *game->get_city();
  const City::Yield house = city.preview(BuildingKind::of(HOUSE), {2, 4});
  EXPECT_EQ(house.max_population, 150);  // 50 x (1 + two homes beside it)
  for (const std::string& line :
       {std::string("Built here:"), std::string("c Clinic $50: growth rate +30"),
        std::string("h Hospital $500: growth rate +180 (budget too low)"),
        std::string("e House $50: room for ") + std::to_string(house.max_population) + ", growth " +
            std::to_string(house.population_growth) + " next turn",
        std::string("s Silver Mine $50: $") +
            std::to_string(city.preview(BuildingKind::of(SILVER), {2, 4}).revenue) + " next turn",
        std::string("a Apartment $300: room for 750"), std::string("(budget too low)")}) {
    EXPECT_NE(panel.find(line), std::string::npos) << line << "\n" << panel;
  }
}

// An empty cell reads as empty.
TEST(ScreenLayoutTest, EmptyCellReadsAsEmpty) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {{2, 5, HOUSE, 6}}));
  jump(*game, 3, 4);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_NE(std::find(frame.lines.begin(), frame.lines.end(), " 9|          |  Empty cell (3,4)"),
            frame.lines.end())
      << testing::PrintToString(frame.lines);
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
