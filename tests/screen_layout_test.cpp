// The full screen as plain text: the whole screen of a small city, its paint, the labels of a
// large city scrolled to its far corner, the cells that clicks find, the help, the message line,
// and the notice of a terminal too small.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "CityGenerator.h"
#include "CityView.h"
#include "FreeKey.h"
#include "HelpText.h"
#include "HintLine.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"
#include "ScreenLayout.h"
#include "SmallCity.h"
#include "SmallTerminalNotice.h"
#include "TempDir.h"
#include "TurnChart.h"
#include "Utf8Locale.h"
#include "Utf8Text.h"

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
  // The frame's top edge numbers the columns; a map in view whole is framed all round, and the
  // terminal's cursor stands on the cursor's cell.
  const std::vector<std::string> expected{
      "  +0---------+  Turn: 2",
      " 0|          |  Budget: $50",
      " 1|          |  Revenue: 0",
      " 2|          |  Max Population: 50",
      " 3|          |  Population: 6",
      " 4|  C       |  Population Change: 5",
      " 5|  E       |  Population Growth Rate: 54",
      " 6|          |  File: " + folder.file("city.sav"),
      " 7|          |  No unsaved changes",
      " 8|          |  Next turn: population +5, budget 0",
      " 9|          |",
      "  +----------+  At (2,5):",
      "                House",
      "                Population: 6",
      "                Max Population: 50",
      "                Contribution to Population Growth Rate: -6",
      "                Population Growth: 5",
      "",
      "                Demolishing: rate +6, change -5, room -50, people -6",
      "",
      "",
      "",
      "",
      HintLine::map_hints(80),
  };
  EXPECT_EQ(frame.lines, expected);
  EXPECT_EQ(frame.caret_row, 1 + 5);
  EXPECT_EQ(frame.caret_column, 3 + 2);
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
  EXPECT_EQ(frame.lines[1].substr(0, 8), " 0|CGAH ");
  EXPECT_EQ(frame.paint[1].substr(0, 8), "   hrp# ");
  // The cursor on an empty cell is painted too, so that it shows.
  jump(*game, 4, 0);
  EXPECT_EQ(ScreenLayout::compose(*game).paint[1].substr(0, 8), "   hrph#");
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
  ASSERT_EQ(geometry.view_columns, 29);
  const int first_column = 1000 - geometry.view_columns;
  const int first_row = 1000 - geometry.view_rows;
  // The top edge numbers the first column in view and every tenth, each where it begins; the
  // map goes on above and to the left, and the frame says so there.
  EXPECT_EQ(frame.lines[0], "   +971^^^^^^980^^^^^^^990^^^^^^^+" + frame.lines[0].substr(34));
  const CityView view(*game->get_city());
  for (int j = 0; j < geometry.view_rows; ++j) {
    const int y = first_row + j;
    const std::string& line = frame.lines[static_cast<std::size_t>(1 + j)];
    EXPECT_EQ(line.substr(0, 4), std::to_string(y) + "<");
    for (int i = 0; i < geometry.view_columns; ++i) {
      EXPECT_EQ(line[static_cast<std::size_t>(4 + i)], view.map_cell({first_column + i, y}));
    }
    EXPECT_EQ(line[static_cast<std::size_t>(4 + geometry.view_columns)], '|');
  }
  EXPECT_EQ(frame.lines[static_cast<std::size_t>(1 + geometry.view_rows)],
            "   +" + std::string(29, '-') + "+");
  EXPECT_EQ(frame.paint[static_cast<std::size_t>(geometry.view_rows)]
                       [static_cast<std::size_t>(3 + geometry.view_columns)],
            ScreenFrame::PAINT_CURSOR);
  EXPECT_EQ(frame.caret_row, geometry.view_rows);
  EXPECT_EQ(frame.caret_column, 3 + geometry.view_columns);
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
      const std::optional<City::Coordinates> cell = game->get_viewport().cell_at(row, column);
      if (cell) {
        ++found;
        EXPECT_EQ(frame.lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                  view.map_cell(*cell));
      }
    }
  }
  EXPECT_EQ(found, geometry.view_columns * geometry.view_rows);
  // The first cell in view, below the frame's top edge and right of the row numbers.
  const auto corner = game->get_viewport().cell_at(1, 4);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->x, game->get_viewport().origin().x);
  EXPECT_EQ(corner->y, game->get_viewport().origin().y);
}

TEST(ScreenLayoutTest, TellsATerminalThatIsTooSmall) {
  struct Case {
    int rows;
    int columns;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {15, 80, {"The game needs a terminal of at least 60 x 16; this one is 80 x 15.", "q quits"}},
      {5,
       20,
       {"The game needs a", "terminal of at least", "60 x 16; this one is", "20 x 5.", "q quits"}},
      {2, 59, {"The game needs a terminal of at least 60 x 16; this one is", "59 x 2."}},
      {1, 59, {"The game needs a terminal of at least 60 x 16"}},
      {3, 12, {"60 x 16", "needed", "q quits"}},
      {1, 14, {"60 x 16 needed"}},
      {2, 7, {"60 x 16", "needed"}},
      {2, 6, {"60x16"}},
      {1, 5, {"60x16"}},
      {3, 2, {"60", "x", "16"}},
      {2, 4, {"60 x", "16"}},
      {1, 4, {"!"}},
      {1, 1, {"!"}},
  };
  for (const Case& c : cases) {
    const TempDir folder;
    const auto game = game_of(folder, SmallCity::save_text(10, {}), c.rows, c.columns);
    std::vector<std::string> lines = ScreenLayout::compose(*game).lines;
    while (!lines.empty() && lines.back().empty()) {
      lines.pop_back();
    }
    EXPECT_EQ(lines, c.lines) << c.columns << " x " << c.rows;
  }
  // A changed city is asked about there, on the last row.
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {}), 15, 80);
  game->resize(24, 80);
  type(*game, "e");
  game->resize(15, 80);
  type(*game, "q");
  EXPECT_EQ(ScreenLayout::compose(*game).lines[14], "Save before quitting? (y/n/Esc)");
  game->resize(3, 12);
  EXPECT_EQ(ScreenLayout::compose(*game).lines,
            std::vector<std::string>({"60 x 16", "needed", "y/n/Esc"}));
  game->resize(15, 80);
  type(*game, "y");
  EXPECT_EQ(ScreenLayout::compose(*game).lines[14], "Save to: " + folder.file("city.sav"));
  game->press(Key::pressed(Key::ESCAPE));
  game->resize(16, 60);
  EXPECT_EQ(ScreenLayout::compose(*game).lines[1], " 0|E         |  Budget: $100");
}

// At every size too small for the game, down to a single cell, the notice fits, and each of its
// lines holds whole words of one of its forms.
TEST(ScreenLayoutTest, TheTooSmallNoticeIsWholeAtEverySize) {
  for (int rows = 1; rows <= 30; ++rows) {
    for (int columns = 1; columns <= 90; ++columns) {
      if (ScreenGeometry::fits(rows, columns)) {
        continue;
      }
      const std::vector<std::string> lines = SmallTerminalNotice::lines(rows, columns, rows);
      ASSERT_FALSE(lines.empty()) << columns << " x " << rows;
      ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << " x " << rows;
      std::string text;
      for (const std::string& line : lines) {
        ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << columns << " x " << rows;
        ASSERT_TRUE(!line.empty() && line.front() != ' ' && line.back() != ' ') << line;
        if (line != "q quits") {
          text += (text.empty() ? "" : " ") + line;
        }
      }
      const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
      const std::vector<std::string> forms{
          "The game needs a terminal of at least 60 x 16; this one is " + size + ".",
          "The game needs a terminal of at least 60 x 16",
          "60 x 16 needed",
          "60x16",
          "60 x 16",
          "!"};
      EXPECT_NE(std::find(forms.begin(), forms.end(), text), forms.end())
          << columns << " x " << rows << ": " << text;
    }
  }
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
  EXPECT_EQ(frame.paint[22], std::string(frame.lines[22].size(), ScreenFrame::PAINT_REFUSAL));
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
  const std::vector<std::string> lines = HelpText::lines(80);
  std::string text;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    text += line + "\n";
  }
  // Every key and family of keys, the moves of ten cells, the keypad's and the mouse's included.
  for (const char* key :
       {"\n  arrow keys ", "\n  Shift or Ctrl ", "ten cells", "\n  PgUp PgDn ", "\n  Home End ",
        "\n  the keypad ", "7 9 1 3 diagonally", "\n  F1 ", "\n  Ctrl-C ", "\n  Ctrl-L ",
        "\n  a click ", "\n  the wheel ", "\n  a paste "}) {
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
  for (const std::string& line : HelpText::lines(80)) {
    text += line + "\n";
  }
  std::string homes = CityView::any_kind_of(Building::RESIDENTIAL);
  homes.front() = 'A';
  const std::string grows = homes + " grows only beside " + CityView::any_kind_of(Building::HEALTH);
  for (const char* words :
       {"\n  F1 ", "\n  the wheel ", "Ctrl-U Ctrl-K", "Ctrl-W", "Ctrl-A", "\n  Population Change ",
        "\n  Population Growth Rate  ", "\n  Revenue ", "\n  Budget ", "\n  Max Population "}) {
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  }
  // The prose, and the kinds named in how a home grows, which are those of the table, however
  // the lines break.
  const std::string flowing = std::regex_replace(text, std::regex("\n +"), " ");
  for (const std::string& words : {std::string("beside it holds it back"),
                                   std::string("no home grows past its capacity"), grows}) {
    EXPECT_NE(flowing.find(words), std::string::npos) << words << "\n" << flowing;
  }
}

// At the smallest terminal the game takes, the help scrolls to its very last line and back.
TEST(ScreenLayoutTest, HelpScrollsToItsEndOnTheSmallestTerminal) {
  const std::vector<std::string> help = HelpText::lines(60);
  ScreenGame game(std::nullopt);
  game.resize(16, 60);
  game.press(Key::typed("?"));
  ASSERT_EQ(game.get_mode(), ScreenGame::Mode::HELP);
  ScreenFrame frame = ScreenLayout::compose(game);
  EXPECT_EQ(frame.lines[0], help.front());
  EXPECT_EQ(frame.lines[15], "1-15 of " + std::to_string(help.size()) +
                                 "  arrows PgUp PgDn scroll  other keys go back");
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
  game.press(Key::typed(std::string(1, free_map_letter())));
  EXPECT_EQ(game.get_mode(), ScreenGame::Mode::START);
  game.press(Key::function(1));
  EXPECT_EQ(game.get_mode(), ScreenGame::Mode::HELP);
  EXPECT_EQ(ScreenLayout::compose(game).lines[0], help.front());
}

// The whole words of a line, in order.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// Every line of the help fits the terminal, from the smallest the game takes up, and every word
// of it is whole: the lines break between words only.
TEST(ScreenLayoutTest, HelpLinesAreWholeAtEveryWidth) {
  std::string widest;
  for (const std::string& line : HelpText::lines(400)) {
    widest += line + "\n";
  }
  for (int columns = ScreenGeometry::MIN_COLUMNS; columns <= 200; ++columns) {
    std::string text;
    for (const std::string& line : HelpText::lines(columns)) {
      ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
      text += line + "\n";
    }
    ASSERT_EQ(words_of(text), words_of(widest)) << "at " << columns << " columns";
  }
}

// The map's hints in the table's order (the kinds' letters first, then each command's key and
// word), and the places of the most important: "? keys" and "q quit", then the kinds, then the
// other commands in the table's order.
struct MapHints {
  std::vector<std::string> hints;
  std::vector<std::size_t> importance;

  MapHints() {
    hints.push_back(kind_letters() + " build");
    std::vector<std::size_t> others;
    for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
      const bool first =
          command.action == ScreenKeys::Action::HELP || command.action == ScreenKeys::Action::QUIT;
      (first ? importance : others).push_back(hints.size());
      hints.push_back(std::string(1, command.key) + " " + std::string(command.hint));
    }
    importance.push_back(0);
    importance.insert(importance.end(), others.begin(), others.end());
  }
  // The hints at these places, in the table's order, two spaces apart; with the kinds' prices
  // when `priced`.
  std::string line(const std::vector<std::size_t>& kept, bool priced = false) const {
    std::string joined;
    for (std::size_t place = 0; place < hints.size(); ++place) {
      if (std::find(kept.begin(), kept.end(), place) != kept.end()) {
        const std::string& hint =
            place == 0 && priced ? kind_letters(true) + " build" : hints[place];
        joined += (joined.empty() ? "" : "  ") + hint;
      }
    }
    return joined;
  }
  // The `count` most important.
  std::string first(std::size_t count) const {
    return line(std::vector<std::size_t>(importance.begin(), importance.begin() + count));
  }
};

// The hint line: each hint whole or left out; "? keys" and "q quit" always stay, then the kinds,
// then the other commands as far as they fit in the table's order, and the kinds' prices only
// where every hint fits with them. Where the line cannot hold every hint, it is one of pages, each
// ending with Tab's hint: the first keeps the most important hints that fit beside it, leaving
// none out that would fit, each page after it "? keys", "q quit" and hints not shown before, and
// the pages together show every hint, so that every key is in reach from the smallest terminal
// the game plays on. Every case comes from the tables, whatever keys and kinds they hold.
TEST(ScreenLayoutTest, HintsFitTheWidthWholeInTheOrderOfImportance) {
  const MapHints map;
  const std::size_t count = map.hints.size();
  const std::string all = map.first(count);
  const std::string priced = map.line(map.importance, true);
  const auto width_of = [](const std::string& line) { return Utf8Text::columns_of(line); };
  const std::string more = std::string("  ") + HintLine::MORE;
  struct Case {
    int columns;
    std::string hints;
  };
  std::vector<Case> cases{
      {400, priced},
      {width_of(priced), priced},
      {width_of(priced) - 1, all},
      {width_of(all), all},
  };
  // Just the room for the most important ones beside Tab's hint, however many: exactly those.
  for (std::size_t kept = 3; kept < count; ++kept) {
    if (width_of(map.first(kept) + more) < width_of(all)) {
      cases.push_back({width_of(map.first(kept) + more), map.first(kept) + more});
    }
  }
  for (const Case& c : cases) {
    EXPECT_EQ(HintLine::map_hints(c.columns), c.hints) << c.columns;
  }
  // The places of the hints a page shows, in the table's order, each whole.
  const auto places_of = [&](int columns, const std::string& page) {
    std::vector<std::size_t> kept;
    std::size_t start = 0;
    while (start < page.size()) {
      const std::size_t end = std::min(page.find("  ", start), page.size());
      const auto found =
          std::find(map.hints.begin(), map.hints.end(), page.substr(start, end - start));
      EXPECT_NE(found, map.hints.end()) << columns << ": " << page;
      if (found == map.hints.end()) {
        break;
      }
      const auto place = static_cast<std::size_t>(found - map.hints.begin());
      EXPECT_TRUE(kept.empty() || place > kept.back()) << columns << ": " << page;
      kept.push_back(place);
      start = end + 2;
    }
    EXPECT_EQ(map.line(kept), page);
    return kept;
  };
  for (int columns = 1; columns <= 200; ++columns) {
    const std::size_t pages = HintLine::map_hint_pages(columns);
    ASSERT_GE(pages, 1u);
    const std::string first = HintLine::map_hints(columns);
    ASSERT_LE(width_of(first), columns) << first;
    if (first == priced || first == all) {
      ASSERT_EQ(pages, 1u);
      continue;
    }
    if (first.size() < more.size() || first.substr(first.size() - more.size()) != more) {
      // Narrower than any terminal the game plays on, there is no room for pages: the most
      // important hints that fit, whole.
      ASSERT_LT(columns, ScreenGeometry::MIN_COLUMNS) << first;
      places_of(columns, first);
      continue;
    }
    // Pages: each whole hints, then Tab's hint; the first leaves out none that would fit.
    std::vector<bool> shown(count, false);
    for (std::size_t page = 0; page < pages; ++page) {
      const std::string line = HintLine::map_hints(columns, page);
      ASSERT_LE(width_of(line), columns) << line;
      ASSERT_EQ(HintLine::map_hints(columns, page + pages), line);
      ASSERT_GE(line.size(), more.size());
      ASSERT_EQ(line.substr(line.size() - more.size()), more) << line;
      const std::string hints = line.substr(0, line.size() - more.size());
      const std::vector<std::size_t> kept = places_of(columns, hints);
      for (const std::size_t place : kept) {
        shown[place] = true;
      }
      if (page == 0) {
        for (std::size_t place = 0; place < count; ++place) {
          if (std::find(kept.begin(), kept.end(), place) == kept.end()) {
            std::vector<std::size_t> wider = kept;
            wider.push_back(place);
            EXPECT_GT(width_of(map.line(wider) + more), columns)
                << columns << ": " << map.hints[place] << " would fit beside " << line;
          }
        }
      }
      if (columns >= ScreenGeometry::MIN_COLUMNS) {
        EXPECT_NE(hints.find("? keys"), std::string::npos) << line;
        EXPECT_NE(hints.find("q quit"), std::string::npos) << line;
      }
    }
    if (columns >= ScreenGeometry::MIN_COLUMNS) {
      for (std::size_t place = 0; place < count; ++place) {
        EXPECT_TRUE(shown[place]) << columns << ": " << map.hints[place] << " on no page";
      }
    }
  }
}

// The hints and the help come from the table of keys: every command is on both, with its words.
TEST(ScreenLayoutTest, HintsAndHelpFollowTheTableOfKeys) {
  const std::string hints = HintLine::map_hints();
  std::string help;
  for (const std::string& line : HelpText::lines(80)) {
    help += line + "\n";
  }
  // A description too long for its line goes on below, under its own start.
  const std::string flowing = std::regex_replace(help, std::regex("\n {17}"), " ");
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    EXPECT_NE(hints.find("  " + std::string(1, command.key) + " " + std::string(command.hint)),
              std::string::npos)
        << command.key;
    std::string line = "\n  " + std::string(1, command.key);
    line.resize(18, ' ');
    EXPECT_NE(flowing.find(line + std::string(command.help) + "\n"), std::string::npos)
        << command.key;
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
  EXPECT_EQ(frame.paint[23], std::string(frame.lines[23].size(), ScreenFrame::PAINT_REFUSAL));
}

// A message never lets a name hide its reason: a name too long for the line is cut in the middle,
// its beginning and end either side of an ellipsis, and the words after it stay whole. So does
// the question before a file is replaced.
TEST(ScreenLayoutTest, ALongNameIsCutInTheMiddleAndTheReasonStays) {
  const TempDir folder;
  for (const bool utf8 : {false, true}) {
    for (const int columns : {60, 80, 133}) {
      const auto game = game_of(folder, SmallCity::save_text(10, {}), 24, columns);
      game->set_utf8(utf8);
      type(*game, "w");
      game->press(Key::control('u'));
      const std::string name = folder.file("missing/" + std::string(300, 'a') + "z.sav");
      game->press(Key::pasted(name));
      game->press(Key::pressed(Key::ENTER));
      const std::string line = ScreenLayout::compose(*game).lines[22];
      EXPECT_EQ(Utf8Text::columns_of(line), columns) << line;
      EXPECT_EQ(line.rfind("Cannot save to /", 0), 0u) << line;
      EXPECT_TRUE(line.ends_with("aaz.sav: no such file or directory")) << line;
      // The name's beginning, the ellipsis, and the name's end.
      const std::string ellipsis = utf8 ? "…" : "...";
      const std::string reason = ": no such file or directory";
      const std::size_t cut = line.find(ellipsis);
      ASSERT_NE(cut, std::string::npos) << line;
      const std::string head = line.substr(15, cut - 15);
      const std::string tail =
          line.substr(cut + ellipsis.size(), line.size() - reason.size() - cut - ellipsis.size());
      EXPECT_TRUE(name.starts_with(head) && name.ends_with(tail)) << line;
      EXPECT_LE(std::max(head.size(), tail.size()) - std::min(head.size(), tail.size()), 1u);
      EXPECT_EQ(game->get_message(), "Cannot save to " + name + ": no such file or directory");
    }
  }
  // The same name, a file that exists: the question keeps its words.
  const std::string long_file = folder.file(std::string(200, 'b') + ".sav");
  write_file(long_file, "notes\n");
  const auto game = game_of(folder, SmallCity::save_text(10, {}), 24, 80);
  type(*game, "w");
  game->press(Key::control('u'));
  game->press(Key::pasted(long_file));
  game->press(Key::pressed(Key::ENTER));
  ASSERT_EQ(game->get_mode(), ScreenGame::Mode::REPLACE);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_EQ(frame.lines[22].size(), 80u) << frame.lines[22];
  EXPECT_TRUE(frame.lines[22].ends_with("bb.sav exists. Replace it? (y/n)")) << frame.lines[22];
  EXPECT_EQ(frame.lines[23], "y replaces it  any other key goes back to the name");
  // Short enough, the name is whole.
  const auto short_game = game_of(folder, SmallCity::save_text(10, {}), 24, 80);
  write_file(folder.file("b.sav"), "notes\n");
  type(*short_game, "w");
  short_game->press(Key::control('u'));
  short_game->press(Key::pasted(folder.file("b.sav")));
  short_game->press(Key::pressed(Key::ENTER));
  EXPECT_EQ(ScreenLayout::compose(*short_game).lines[22],
            folder.file("b.sav") + " exists. Replace it? (y/n)");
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

// The panel below the map, from the column where it starts, a line each.
std::string panel_text(const ScreenFrame& frame, std::size_t left) {
  std::string panel;
  for (const std::string& line : frame.lines) {
    panel += (line.size() > left ? line.substr(left) : "") + "\n";
  }
  return panel;
}

// On an empty cell the panel says what each kind would leave the city's figures at, its
// neighbours' changes included, and which the budget cannot pay; on a building, what its
// demolition would. Where a line would not fit whole, each figure shows as its change.
TEST(ScreenLayoutTest, PreviewsTheNetChangeOfEachAction) {
  struct Case {
    const char* what;
    int columns;
    City::Coordinates at;
    std::vector<std::string> lines;
  };
  // Two Houses of 6 and 20 either side of (2,4), a Clinic right of it, and a Silver Mine below
  // the first House: growth rate 60 - 26 = 34, population 26.
  const std::string city = SmallCity::save_text(
      10, {{2, 5, HOUSE, 6}, {3, 4, CLINIC}, {1, 4, HOUSE, 20}, {2, 6, SILVER}}, 60);
  const std::vector<Case> cases{
      // Beside the Clinic, a Clinic adds 30 and the other loses 30: the rate stays, and each
      // House, now beside a health building, wants 34 / 10 = 3.
      {"a Clinic beside a Clinic",
       80,
       {2, 4},
       {"Built here:", "c Clinic $50: change +6",
        "h Hospital $500: rate +150, change +36 (budget too low)", "s Silver Mine $50: revenue +52",
        "g Gold Mine $400: revenue +104, change -6 (budget too low)",
        "e House $50: change +3, room +250",
        "a Apartment $300: change +3, room +850 (budget too low)"}},
      {"with room, before and after",
       140,
       {2, 4},
       {"Built here:", "c Clinic $50: population change 0 → 6, budget $60 → $10",
        "s Silver Mine $50: revenue 32 → 84, budget $60 → $10"}},
      {"demolishing a home takes its people from every mine's revenue",
       80,
       {1, 4},
       {"Demolishing: rate +20, revenue -20, room -50, people -20"}},
      {"demolishing a mine", 140, {2, 6}, {"Demolishing: revenue 32 → 0"}},
  };
  // A line too long for the panel breaks between its figures, never inside one.
  {
    const TempDir folder;
    const auto game =
        game_of(folder,
                SmallCity::save_text(
                    10, {{2, 2, CLINIC}, {2, 3, HOUSE, 26}, {3, 3, SILVER}, {2, 4, HOUSE}}),
                24, 80);
    jump(*game, 2, 3);
    EXPECT_NE(
        panel_text(ScreenLayout::compose(*game), 16)
            .find("\nDemolishing: rate +26, revenue -52, change -3, room -150,\npeople -26\n"),
        std::string::npos)
        << panel_text(ScreenLayout::compose(*game), 16);
  }
  for (const Case& c : cases) {
    const TempDir folder;
    const auto game = game_of(folder, city, 24, c.columns);
    game->set_utf8(true);
    jump(*game, c.at.x, c.at.y);
    const std::string panel = panel_text(ScreenLayout::compose(*game), 16);
    for (const std::string& line : c.lines) {
      EXPECT_NE(panel.find("\n" + line + "\n"), std::string::npos) << c.what << ": " << line << "\n"
                                                                   << panel;
    }
  }
}

// The figures a line of the preview shows after the arrows, by the status line that shows each.
std::map<std::string, std::string> previewed_figures(const std::string& line) {
  static const std::map<std::string, std::string> status_of{
      {"growth rate", "Population Growth Rate: "},
      {"revenue", "Revenue: "},
      {"population change", "Population Change: "},
      {"max population", "Max Population: "},
      {"population", "Population: "},
      {"budget", "Budget: "}};
  std::map<std::string, std::string> figures;
  const std::regex figure("([a-z ]+) (-?\\$?-?[0-9]+) -> (-?\\$?[0-9]+)");
  std::string rest = line.substr(line.find(": ") + 2);
  for (std::sregex_iterator at(rest.begin(), rest.end(), figure), end; at != end; ++at) {
    std::string name = (*at)[1];
    name.erase(0, name.find_first_not_of(", "));
    figures[status_of.at(name)] = (*at)[3];
  }
  return figures;
}

// What the preview shows is what the status shows once the key is pressed: for each kind on an
// empty cell of a busy city, and for the demolition of each building beside it.
TEST(ScreenLayoutTest, ThePreviewIsTheStatusAfterTheAction) {
  const std::string city = SmallCity::save_text(10,
                                                {{2, 5, HOUSE, 6},
                                                 {3, 4, CLINIC},
                                                 {1, 4, APARTMENT, 120},
                                                 {2, 3, GOLD},
                                                 {4, 4, SILVER},
                                                 {3, 5, HOUSE, 40}},
                                                5000, 3);
  auto status = [](const ScreenGame& game) {
    std::string lines;
    for (const std::string& line : CityView(*game.get_city()).status_lines(game.get_outlook())) {
      lines += line + "\n";
    }
    return lines;
  };
  auto expect_previewed = [&](const ScreenGame& game, const std::string& line) {
    const std::map<std::string, std::string> figures = previewed_figures(line);
    EXPECT_FALSE(figures.empty()) << line;
    for (const auto& [label, value] : figures) {
      EXPECT_NE(status(game).find("\n" + label + value + "\n"), std::string::npos) << line << "\n"
                                                                                   << status(game);
    }
  };
  for (const BuildingKind& kind : BuildingKind::ALL) {
    const TempDir folder;
    const auto game = game_of(folder, city, 24, 200);
    jump(*game, 2, 4);
    const std::string panel = panel_text(ScreenLayout::compose(*game), 16);
    const std::string lead =
        std::string(1, ScreenKeys::lower(kind.map_letter)) + " " + std::string(kind.name) + " $";
    const std::size_t at = panel.find("\n" + lead);
    ASSERT_NE(at, std::string::npos) << panel;
    const std::string line = panel.substr(at + 1, panel.find('\n', at + 1) - at - 1);
    game->press(Key::typed(std::string(1, ScreenKeys::lower(kind.map_letter))));
    ASSERT_FALSE(game->message_is_refusal()) << game->get_message();
    expect_previewed(*game, line);
  }
  for (const City::Coordinates& at :
       std::vector<City::Coordinates>{{2, 5}, {3, 4}, {1, 4}, {2, 3}, {4, 4}, {3, 5}}) {
    const TempDir folder;
    const auto game = game_of(folder, city, 24, 200);
    jump(*game, at.x, at.y);
    const std::string panel = panel_text(ScreenLayout::compose(*game), 16);
    const std::size_t found = panel.find("\nDemolishing: ");
    ASSERT_NE(found, std::string::npos) << panel;
    const std::string line = panel.substr(found + 1, panel.find('\n', found + 1) - found - 1);
    game->press(Key::typed("d"));
    ASSERT_FALSE(game->message_is_refusal()) << game->get_message();
    expect_previewed(*game, line);
  }
}

// An empty cell reads as empty.
TEST(ScreenLayoutTest, EmptyCellReadsAsEmpty) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {{2, 5, HOUSE, 6}}));
  jump(*game, 3, 4);
  const ScreenFrame frame = ScreenLayout::compose(*game);
  EXPECT_NE(std::find(frame.lines.begin(), frame.lines.end(), "                Empty cell (3,4)"),
            frame.lines.end())
      << testing::PrintToString(frame.lines);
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

  // The file's name by the screen's one rule: quoted only where it begins or ends with a space;
  // cut in the middle where the panel's line is too short for it.
  const TempDir folder;
  const auto loaded = game_of(folder, SmallCity::save_text(10, {}));
  EXPECT_TRUE(shows(panel_of(ScreenLayout::compose(*loaded)), "File: " + folder.file("city.sav")));
  const std::string long_name = folder.file(std::string(90, 'x') + " ");
  write_file(long_name, SmallCity::save_text(10, {}));
  ScreenGame long_one(long_name);
  long_one.resize(24, 80);
  const std::vector<std::string> shown = panel_of(ScreenLayout::compose(long_one));
  const std::string file_line = shown[7];
  EXPECT_EQ(file_line.size(), 64u) << file_line;
  EXPECT_EQ(file_line.rfind("File: \"" + folder.file("x"), 0), 0u) << file_line;
  EXPECT_NE(file_line.find("x...x"), std::string::npos) << file_line;
  EXPECT_TRUE(file_line.ends_with("xxx \"")) << file_line;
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

  // So does the preview: a mine beside a home of two billion would earn past the limit.
  const auto crowded =
      game_of(folder, SmallCity::save_text(10, {{0, 0, HOUSE, 2147483000}}), 24, 140);
  jump(*crowded, 1, 0);
  EXPECT_TRUE(shows(panel_of(ScreenLayout::compose(*crowded)),
                    "s Silver Mine $50: revenue 0 -> 2147483647 (at the limit), budget $150 -> "
                    "$100"))
      << testing::PrintToString(panel_of(ScreenLayout::compose(*crowded)));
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
    const TurnChart whole = game->get_chart();
    const std::size_t count = whole.recorded().size();
    const std::vector<std::string> chart =
        whole.lines(70, 19, utf8, count - std::min(count, whole.room(70)), count - 1);
    ASSERT_EQ(frame.lines.size(), 20u);
    for (std::size_t row = 0; row < chart.size(); ++row) {
      EXPECT_EQ(frame.lines[row], chart[row]) << "row " << row << (utf8 ? " in UTF-8" : "");
    }
    EXPECT_EQ(frame.lines.back(),
              "Left Right Home End pick a turn  any other key goes back to the map");
  }
}

// The chart moves over every turn of the session, the view following the turn picked; Left at
// the first turn and Right at the last stay where they are, and any other key goes back.
TEST(ScreenLayoutTest, TheChartMovesOverEveryTurn) {
  const TempDir folder;
  const auto game = game_of(folder, SmallCity::save_text(10, {{1, 1, CLINIC}, {1, 2, HOUSE, 4}}));
  for (int turn = 0; turn < 200; ++turn) {
    type(*game, "n");
  }
  type(*game, "t");
  const TurnChart chart = game->get_chart();
  ASSERT_EQ(chart.recorded().size(), 201u);
  const std::size_t room = chart.room(80);
  auto title = [&] { return ScreenLayout::compose(*game).lines[0]; };
  EXPECT_EQ(title(), "Turn 201, the 201st of the 201 turns in the chart");
  const auto chart_rows = [&] {
    std::vector<std::string> lines = ScreenLayout::compose(*game).lines;
    lines.pop_back();  // the hint line
    return lines;
  };
  EXPECT_EQ(chart_rows(), chart.lines(80, 23, false, 201 - room, 200));
  game->press(Key::pressed(Key::HOME));
  EXPECT_EQ(title(), "Turn 1, the 1st of the 201 turns in the chart");
  EXPECT_EQ(ScreenLayout::compose(*game).lines.back().substr(0, 6), "Left R");
  EXPECT_EQ(chart_rows(), chart.lines(80, 23, false, 0, 0));
  game->press(Key::pressed(Key::LEFT));
  EXPECT_EQ(title(), "Turn 1, the 1st of the 201 turns in the chart");
  // Right as far as the view holds, then one more: the view moves by a turn.
  for (std::size_t i = 0; i < room; ++i) {
    game->press(Key::pressed(Key::RIGHT));
  }
  const std::string turn = std::to_string(room + 1);
  EXPECT_EQ(title().rfind("Turn " + turn + ", the " + turn, 0), 0u) << title();
  EXPECT_EQ(chart_rows(), chart.lines(80, 23, false, 1, room));
  game->press(Key::pressed(Key::END));
  game->press(Key::pressed(Key::RIGHT));
  EXPECT_EQ(title(), "Turn 201, the 201st of the 201 turns in the chart");
  type(*game, std::string(1, free_map_letter()));
  EXPECT_EQ(game->get_mode(), ScreenGame::Mode::PLAY);
}

// What the screen shows follows from the keys and the terminal's sizes alone, never from which
// frames were drawn: the answer's scroll, the chart's first turn and the help's top are the
// game's, settled after every key and resize. A game drawn after every step and one drawn only at
// the end show the same, and drawing twice shows the same twice.
TEST(ScreenLayoutTest, WhatIsShownDependsOnTheKeysNotOnTheFramesDrawn) {
  const TempDir folder;
  const std::string city = SmallCity::save_text(10, {{1, 1, CLINIC}, {1, 2, HOUSE, 4}});
  const auto drawn = game_of(folder, city);
  const auto keys = [](Key key, int times = 1) {
    return [key, times](ScreenGame& game) {
      for (int i = 0; i < times; ++i) {
        game.press(key);
      }
    };
  };
  const auto resize = [](int rows, int columns) {
    return [rows, columns](ScreenGame& game) { game.resize(rows, columns); };
  };
  const std::vector<std::function<void(ScreenGame&)>> steps{
      // A long answer, the caret taken over it both ways, at two widths.
      keys(Key::typed("w")), keys(Key::control('u')), keys(Key::pasted(std::string(120, 'z'))),
      keys(Key::pressed(Key::HOME)), keys(Key::pressed(Key::RIGHT), 70), resize(24, 60),
      keys(Key::pressed(Key::LEFT), 30), resize(24, 80), keys(Key::pressed(Key::END)),
      keys(Key::pressed(Key::LEFT), 50), keys(Key::pressed(Key::ESCAPE)),
      // The chart of many turns, the pick taken to its ends and the terminal widened.
      keys(Key::typed("n"), 150), keys(Key::typed("t")), keys(Key::pressed(Key::HOME)),
      keys(Key::pressed(Key::RIGHT), 90), resize(24, 70), keys(Key::pressed(Key::LEFT), 40),
      resize(24, 120), keys(Key::pressed(Key::END)), keys(Key::pressed(Key::LEFT), 3),
      keys(Key::pressed(Key::ESCAPE)),
      // The help, paged past its end, at the smallest terminal and a tall one.
      keys(Key::typed("?")), keys(Key::pressed(Key::PAGE_DOWN), 3), resize(16, 60),
      keys(Key::pressed(Key::END)), keys(Key::pressed(Key::UP), 2), resize(40, 100),
      keys(Key::pressed(Key::DOWN)), resize(16, 60), keys(Key::pressed(Key::UP))};
  for (std::size_t step = 0; step < steps.size(); ++step) {
    steps[step](*drawn);
    const ScreenFrame frame = ScreenLayout::compose(*drawn);
    EXPECT_EQ(ScreenLayout::compose(*drawn).lines, frame.lines) << "drawn again at step " << step;
    // The same steps on a game never drawn until now.
    const auto undrawn = game_of(folder, city);
    for (std::size_t played = 0; played <= step; ++played) {
      steps[played](*undrawn);
    }
    const ScreenFrame first_frame = ScreenLayout::compose(*undrawn);
    EXPECT_EQ(first_frame.lines, frame.lines) << "step " << step;
    EXPECT_EQ(first_frame.caret_column, frame.caret_column) << "step " << step;
  }
}
