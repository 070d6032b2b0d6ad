// The full-screen game played key by key without a terminal: founding and loading, building
// and demolishing with a word for each, every refusal, the cursor and the view, saving, the
// question before quitting, and a save that matches the console dialogue's byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "CityGenerator.h"
#include "CityView.h"
#include "FreeKey.h"
#include "GameEngine.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenKeys.h"
#include "SmallCity.h"
#include "TempDir.h"
#include "Utf8Locale.h"
#include "Utf8Text.h"

namespace {

using Mode = ScreenGame::Mode;
using Key = ScreenKey;

void press(ScreenGame& game, Key::Code code) {
  game.press(Key::pressed(code));
}

// Types each character of the text, one key each.
void type(ScreenGame& game, const std::string& text) {
  for (char c : text) {
    game.press(Key::typed(std::string(1, c)));
  }
}

void answer(ScreenGame& game, const std::string& text) {
  type(game, text);
  press(game, Key::ENTER);
}

// A game on an 80 by 24 terminal with a new city of this size.
std::unique_ptr<ScreenGame> new_game(int size = 10) {
  auto game = std::make_unique<ScreenGame>(std::nullopt);
  game->resize(24, 80);
  type(*game, "n");
  answer(*game, std::to_string(size));
  return game;
}

// A game on an 80 by 24 terminal with the city saved in the file.
std::unique_ptr<ScreenGame> loaded_game(const std::string& file) {
  auto game = std::make_unique<ScreenGame>(file);
  game->resize(24, 80);
  return game;
}

void jump(ScreenGame& game, int x, int y) {
  type(game, "j");
  answer(game, std::to_string(x) + " " + std::to_string(y));
}

TEST(ScreenGameTest, FoundsANewCity) {
  const auto game = new_game(12);
  ASSERT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_city()->get_grid_size(), 12);
  EXPECT_EQ(game->get_message(), "A new city of 12 by 12, with $150 to spend");
  EXPECT_FALSE(game->message_is_refusal());
  EXPECT_FALSE(game->has_unsaved_changes());
}

TEST(ScreenGameTest, RefusesASizeThatTheStartMenuRefuses) {
  for (const char* size : {"9", "11", "22", "8", "abc", "", "10x", "-10"}) {
    ScreenGame game(std::nullopt);
    game.resize(24, 80);
    type(game, "n");
    answer(game, size);
    // The question stays open with what was typed, to be mended.
    EXPECT_EQ(game.get_mode(), Mode::ASK) << size;
    EXPECT_EQ(game.get_answer(), size);
    EXPECT_EQ(game.get_city(), nullptr) << size;
    EXPECT_EQ(game.get_message(), "The size of a new city is an even number from 10 to 20") << size;
    EXPECT_TRUE(game.message_is_refusal());
    press(game, Key::ESCAPE);
    EXPECT_EQ(game.get_mode(), Mode::START) << size;
  }
}

TEST(ScreenGameTest, BuildsAtTheCursorAndSaysSo) {
  const auto game = new_game();
  jump(*game, 2, 5);
  type(*game, "E");
  EXPECT_EQ(game->get_message(), "Built a House at (2,5) for $50");
  EXPECT_FALSE(game->message_is_refusal());
  EXPECT_EQ(game->get_city()->get_kind_at(2, 5)->type, Building::HOUSE);
  EXPECT_EQ(game->get_city()->get_budget(), 100);
  EXPECT_TRUE(game->has_unsaved_changes());
  // Every letter in either case builds its kind.
  press(*game, Key::UP);
  type(*game, "c");
  EXPECT_EQ(game->get_city()->get_kind_at(2, 4)->type, Building::CLINIC);
  EXPECT_EQ(game->get_outlook().population_growth, 6);
}

struct RefusalCase {
  const char* name;
  std::vector<SmallCity::Placed> placed;
  int budget;
  std::string keys;  // pressed with the cursor at (2,3)
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class ScreenRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ScreenRefusalTest, SaysWhy) {
  const RefusalCase& c = GetParam();
  const TempDir folder;
  write_file(folder.file("city.sav"), SmallCity::save_text(5, c.placed, c.budget));
  const auto game = loaded_game(folder.file("city.sav"));
  jump(*game, 2, 3);
  const std::string before = SaveFile::text(*game->get_city());
  type(*game, c.keys);
  EXPECT_EQ(game->get_message(), c.message);
  EXPECT_TRUE(game->message_is_refusal());
  EXPECT_SAME_TEXT(SaveFile::text(*game->get_city()), before);
  EXPECT_FALSE(game->has_unsaved_changes());
}

using namespace small_city;

INSTANTIATE_TEST_SUITE_P(
    Refusals, ScreenRefusalTest,
    testing::Values(
        RefusalCase{"CellTaken",
                    {{2, 3, GOLD}},
                    1000,
                    "a",
                    "Cannot construct at (2,3): a Gold Mine stands there"},
        RefusalCase{"CellTakenWithoutBudget",
                    {{2, 3, HOUSE}},
                    0,
                    "h",
                    "Cannot construct at (2,3): a House stands there"},
        RefusalCase{"NotEnoughBudget",
                    {},
                    150,
                    "H",
                    "Not enough budget: a Hospital costs $500, the budget is $150"},
        RefusalCase{"NotEnoughBudgetForAnApartment",
                    {},
                    299,
                    "a",
                    "Not enough budget: an Apartment costs $300, the budget is $299"},
        RefusalCase{
            "NothingToDemolish", {}, 150, "d", "Cannot demolish at (2,3): the cell is empty"},
        RefusalCase{"UnknownKey",
                    {},
                    150,
                    std::string(1, free_map_letter()),
                    "No such key: ? shows the keys"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(ScreenGameTest, DemolishesAndSaysSo) {
  const auto game = new_game();
  type(*game, "s");
  type(*game, "d");
  EXPECT_EQ(game->get_message(), "Demolished a Silver Mine at (0,0); nothing is refunded");
  EXPECT_TRUE(game->get_city()->is_empty_at(0, 0));
  EXPECT_EQ(game->get_city()->get_budget(), 100);
}

TEST(ScreenGameTest, ATurnSaysWhatItBrought) {
  const auto game = new_game();
  type(*game, "e");  // a House at (0,0)
  press(*game, Key::RIGHT);
  type(*game, "c");  // a Clinic beside it
  press(*game, Key::LEFT);
  press(*game, Key::DOWN);
  type(*game, "s");  // a Silver Mine below the House
  type(*game, "n");
  EXPECT_EQ(game->get_message(), "Turn 2 begins; the last one brought $0");
  type(*game, "n");
  // The House held 6; the mine earned the city's 6 and its neighbour's 6.
  EXPECT_EQ(game->get_message(), "Turn 3 begins; the last one brought $12");
  EXPECT_EQ(game->get_city()->get_budget(), 12);
  // The outlook shown is the city's own, read again after the turn.
  const City::Outlook outlook = game->get_city()->get_outlook();
  EXPECT_EQ(game->get_outlook().revenue, outlook.revenue);
  EXPECT_EQ(game->get_outlook().population_growth, outlook.population_growth);
}

TEST(ScreenGameTest, CursorStaysOnTheGrid) {
  const auto game = new_game();
  press(*game, Key::LEFT);
  press(*game, Key::UP);
  EXPECT_EQ(game->get_cursor().x, 0);
  EXPECT_EQ(game->get_cursor().y, 0);
  press(*game, Key::END);
  EXPECT_EQ(game->get_cursor().x, 9);
  press(*game, Key::RIGHT);
  EXPECT_EQ(game->get_cursor().x, 9);
  press(*game, Key::PAGE_DOWN);
  EXPECT_EQ(game->get_cursor().y, 9);
  press(*game, Key::HOME);
  EXPECT_EQ(game->get_cursor().x, 0);
  EXPECT_EQ(game->get_cursor().y, 9);
  // A small city's cells start at the terminal's second row, below the frame's top edge, and at
  // its fourth column, after the row numbers and the frame.
  game->press(Key::mouse_at(Key::Button::LEFT, true, 1 + 7, 3 + 4));
  EXPECT_EQ(game->get_cursor().x, 4);
  EXPECT_EQ(game->get_cursor().y, 7);
  game->press(Key::mouse_at(Key::Button::LEFT, true, 1 + 7, 3 + 10));  // the frame
  EXPECT_EQ(game->get_cursor().x, 4);
}

TEST(ScreenGameTest, ViewFollowsTheCursorOnALargeCity) {
  const TempDir folder;
  CityGenerator::Options options;
  options.grid_size = 1000;
  ASSERT_TRUE(CityGenerator::save_file(options, folder.file("big.sav")));
  const auto game = loaded_game(folder.file("big.sav"));
  const int columns = game->get_viewport().columns();
  const int rows = game->get_viewport().rows();
  ASSERT_GT(columns, 5);
  ASSERT_GT(rows, 5);
  press(*game, Key::PAGE_DOWN);
  EXPECT_EQ(game->get_cursor().y, rows);
  EXPECT_EQ(game->get_viewport().origin().y, 1);
  press(*game, Key::PAGE_UP);
  EXPECT_EQ(game->get_cursor().y, 0);
  EXPECT_EQ(game->get_viewport().origin().y, 0);
  press(*game, Key::END);
  EXPECT_EQ(game->get_viewport().origin().x, 1000 - columns);
  jump(*game, 999, 999);
  EXPECT_EQ(game->get_viewport().origin().x, 1000 - columns);
  EXPECT_EQ(game->get_viewport().origin().y, 1000 - rows);
  jump(*game, 500, 400);
  EXPECT_EQ(game->get_viewport().origin().x, 500);
  EXPECT_EQ(game->get_viewport().origin().y, 400);
  // A larger terminal shows more, and never past the map's end.
  jump(*game, 999, 999);
  game->resize(60, 200);
  EXPECT_EQ(game->get_viewport().origin().y, 1000 - game->get_viewport().rows());
  EXPECT_GT(game->get_viewport().rows(), rows);
}

TEST(ScreenGameTest, JumpRefusesWhatIsNoCell) {
  const auto game = new_game();
  jump(*game, 3, 4);
  EXPECT_EQ(game->get_cursor().x, 3);
  EXPECT_EQ(game->get_cursor().y, 4);
  for (const char* position : {"10 0", "-1 5", "3", "3 4 5", "a b", ""}) {
    type(*game, "j");
    answer(*game, position);
    EXPECT_EQ(game->get_message(),
              "Cannot jump to \"" + std::string(position) + "\": give x y, each from 0 to 9");
    EXPECT_EQ(game->get_cursor().x, 3);
  }
  type(*game, "j");
  answer(*game, "7,8");
  EXPECT_EQ(game->get_cursor().x, 7);
  EXPECT_EQ(game->get_cursor().y, 8);
}

TEST(ScreenGameTest, SavesUnderANameWithSpaces) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "e");
  type(*game, "w");
  ASSERT_EQ(game->get_mode(), Mode::ASK);
  EXPECT_EQ(game->get_answer(), "");
  const std::string name = folder.file("my city.sav");
  answer(*game, name);
  EXPECT_EQ(game->get_message(), "Saved to " + name);
  EXPECT_FALSE(game->has_unsaved_changes());
  EXPECT_SAME_TEXT(read_file(name), SaveFile::text(*game->get_city()));
  // The name is offered for the next save.
  type(*game, "w");
  EXPECT_EQ(game->get_answer(), name);
}

TEST(ScreenGameTest, RefusedSaveSaysWhy) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "e");
  type(*game, "w");
  const std::string name = folder.file("missing/city.sav");
  answer(*game, name);
  EXPECT_EQ(game->get_message(), "Cannot save to " + name + ": no such file or directory");
  EXPECT_TRUE(game->message_is_refusal());
  EXPECT_TRUE(game->has_unsaved_changes());
}

TEST(ScreenGameTest, AnswerIsEditedAndCancelled) {
  const auto game = new_game();
  type(*game, "w");
  game->press(Key::typed("a"));
  game->press(Key::typed("\xc3\xa9"));  // é
  game->press(Key::typed("\n"));        // no control character gets in
  EXPECT_EQ(game->get_answer(), "a\xc3\xa9");
  press(*game, Key::BACKSPACE);
  EXPECT_EQ(game->get_answer(), "a");
  press(*game, Key::BACKSPACE);
  press(*game, Key::BACKSPACE);
  EXPECT_EQ(game->get_answer(), "");
  type(*game, "x");
  press(*game, Key::ESCAPE);
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_message(), "");
}

// The answer is edited as a shell edits its line; each case starts from "ab cdÃ©f" with the
// caret at its end, and "|" marks where the caret ends up.
struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string shown;
};

class ScreenAnswerEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(ScreenAnswerEditTest, EditsAtTheCaret) {
  const auto game = new_game();
  type(*game, "j");
  game->press(
      Key::pasted("ab cd\xc3\xa9"
                  "f"));
  for (const Key& key : GetParam().keys) {
    game->press(key);
  }
  ASSERT_EQ(game->get_mode(), Mode::ASK);
  // The caret as the message line shows it, in a view wider than the answer.
  std::string shown = game->get_answer();
  shown.insert(Utf8Text::head(shown, game->answer_view(200).caret_column).size(), "|");
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenAnswerEditTest,
    testing::Values(
        EditCase{"Left",
                 {Key::pressed(Key::LEFT), Key::pressed(Key::LEFT)},
                 "ab cd|\xc3\xa9"
                 "f"},
        EditCase{"RightAtTheEnd",
                 {Key::pressed(Key::RIGHT)},
                 "ab cd\xc3\xa9"
                 "f|"},
        EditCase{"HomeThenType",
                 {Key::pressed(Key::HOME), Key::typed("X")},
                 "X|ab cd\xc3\xa9"
                 "f"},
        EditCase{"CtrlAThenRight",
                 {Key::control('a'), Key::pressed(Key::RIGHT)},
                 "a|b cd\xc3\xa9"
                 "f"},
        EditCase{"EndAfterHome",
                 {Key::pressed(Key::HOME), Key::pressed(Key::END)},
                 "ab cd\xc3\xa9"
                 "f|"},
        EditCase{"CtrlE",
                 {Key::control('a'), Key::control('e')},
                 "ab cd\xc3\xa9"
                 "f|"},
        EditCase{"Delete",
                 {Key::pressed(Key::LEFT), Key::pressed(Key::LEFT), Key::pressed(Key::DELETE)},
                 "ab cd|f"},
        EditCase{"DeleteAtTheEnd",
                 {Key::pressed(Key::DELETE)},
                 "ab cd\xc3\xa9"
                 "f|"},
        EditCase{"BackspaceInTheMiddle",
                 {Key::pressed(Key::LEFT), Key::pressed(Key::BACKSPACE)},
                 "ab cd|f"},
        EditCase{"CtrlU", {Key::pressed(Key::LEFT), Key::control('u')}, "|f"},
        EditCase{"CtrlW", {Key::control('w')}, "ab |"},
        EditCase{"CtrlWTwice", {Key::control('w'), Key::control('w')}, "|"},
        EditCase{"CtrlK", {Key::control('a'), Key::pressed(Key::RIGHT), Key::control('k')}, "a|"},
        EditCase{"PasteAtTheCaret",
                 {Key::pressed(Key::HOME), Key::pasted("1\n2")},
                 "12|ab cd\xc3\xa9"
                 "f"},
        EditCase{"KeypadAtTheCaret",
                 {Key::pressed(Key::HOME), Key::keypad('7')},
                 "7|ab cd\xc3\xa9"
                 "f"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A refused size or a failed load keeps the question open with what was typed and the reason, so
// that one character can be mended instead of the whole typed again.
TEST(ScreenGameTest, RefusedAnswersAreOfferedAgain) {
  const TempDir folder;
  ScreenGame game(std::nullopt);
  game.resize(24, 80);
  type(game, "n");
  answer(game, "13");
  ASSERT_EQ(game.get_mode(), Mode::ASK);
  EXPECT_EQ(game.get_answer(), "13");
  EXPECT_TRUE(game.message_is_refusal());
  press(game, Key::BACKSPACE);
  answer(game, "2");
  EXPECT_EQ(game.get_mode(), Mode::PLAY);
  EXPECT_EQ(game.get_city()->get_grid_size(), 12);

  ScreenGame loading(std::nullopt);
  loading.resize(24, 80);
  const std::string name = folder.file("city.sav");
  type(loading, "l");
  answer(loading, name + "x");
  ASSERT_EQ(loading.get_mode(), Mode::ASK);
  EXPECT_EQ(loading.get_answer(), name + "x");
  EXPECT_EQ(loading.get_message(), "Cannot load " + name + "x: no such file or directory");
  write_file(name, SmallCity::save_text(10, {}));
  press(loading, Key::BACKSPACE);
  press(loading, Key::ENTER);
  EXPECT_EQ(loading.get_mode(), Mode::PLAY);
  EXPECT_EQ(loading.get_message(), "Loaded " + name);
}

// An empty name asks for one instead of naming no file; a name with a space at either end is
// quoted, as the space would be lost among the line's blanks.
TEST(ScreenGameTest, NamesAreAskedForAndShownWhole) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "w");
  game->press(Key::control('u'));
  press(*game, Key::ENTER);
  EXPECT_EQ(game->get_mode(), Mode::ASK);
  EXPECT_EQ(game->get_message(), "Type a name for the file");
  EXPECT_TRUE(game->message_is_refusal());
  const std::string name = folder.file("city.sav ");
  answer(*game, name);
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_message(), "Saved to \"" + name + "\"");
  EXPECT_EQ(game->get_file_name(), name);

  ScreenGame start(std::nullopt);
  start.resize(24, 80);
  type(start, "l");
  press(start, Key::ENTER);
  EXPECT_EQ(start.get_mode(), Mode::ASK);
  EXPECT_EQ(start.get_message(), "Type a name for the file");
  press(start, Key::ESCAPE);
  EXPECT_EQ(start.get_mode(), Mode::START);
}

// A click reaches every cell a wide terminal shows, and the wheel scrolls the map by rows.
TEST(ScreenGameTest, MouseReachesFarColumnsAndTheWheelScrolls) {
  const TempDir folder;
  write_file(folder.file("wide.sav"), SmallCity::save_text(600, {}));
  const auto game = loaded_game(folder.file("wide.sav"));
  game->resize(40, 500);
  ASSERT_EQ(game->get_mode(), Mode::PLAY);
  const auto cell = game->get_viewport().cell_at(10, 300);
  ASSERT_TRUE(cell.has_value());
  game->press(Key::mouse_at(Key::Button::LEFT, true, 10, 300));
  EXPECT_EQ(game->get_cursor().x, cell->x);
  EXPECT_EQ(game->get_cursor().y, cell->y);
  EXPECT_GT(game->get_cursor().x, 280);

  const int rows_in_view = game->get_viewport().rows();
  const City::Coordinates before = game->get_cursor();
  for (int i = 0; i < 20; ++i) {
    game->press(Key::mouse_at(Key::Button::WHEEL_DOWN, true, 5, 5));
  }
  EXPECT_EQ(game->get_viewport().origin().y, 60);
  EXPECT_EQ(game->get_cursor().x, before.x);
  EXPECT_EQ(game->get_cursor().y, 60);  // brought along to the top row in view
  game->press(Key::mouse_at(Key::Button::WHEEL_UP, true, 5, 5));
  EXPECT_EQ(game->get_viewport().origin().y, 57);
  EXPECT_EQ(game->get_cursor().y, 60);  // still in view: it stays
  for (int i = 0; i < 400; ++i) {
    game->press(Key::mouse_at(Key::Button::WHEEL_DOWN, true, 5, 5));
  }
  EXPECT_EQ(game->get_viewport().origin().y, 600 - rows_in_view);
  for (int i = 0; i < 400; ++i) {
    game->press(Key::mouse_at(Key::Button::WHEEL_UP, true, 5, 5));
  }
  EXPECT_EQ(game->get_viewport().origin().y, 0);
  EXPECT_LT(game->get_cursor().y, rows_in_view);
}

TEST(ScreenGameTest, QuitsAtOnceWhenNothingChanged) {
  const auto game = new_game();
  type(*game, "q");
  EXPECT_TRUE(game->is_done());
}

TEST(ScreenGameTest, AsksBeforeQuittingAChangedCity) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "e");
  type(*game, "q");
  ASSERT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
  press(*game, Key::ESCAPE);
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  type(*game, "q");
  type(*game, "x");  // neither yes nor no
  EXPECT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
  type(*game, "y");
  ASSERT_EQ(game->get_mode(), Mode::ASK);
  // A save refused keeps the game going.
  answer(*game, folder.file("missing/city.sav"));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  // Cancelling the name goes back to the game too.
  type(*game, "qy");
  press(*game, Key::ESCAPE);
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  type(*game, "qy");
  answer(*game, folder.file("city.sav"));
  EXPECT_TRUE(game->is_done());
  EXPECT_SAME_TEXT(read_file(folder.file("city.sav")), SaveFile::text(*game->get_city()));
}

TEST(ScreenGameTest, QuitsWithoutSavingOnNo) {
  const auto game = new_game();
  type(*game, "e");
  type(*game, "qn");
  EXPECT_TRUE(game->is_done());
}

TEST(ScreenGameTest, FailedLoadSaysWhyAndOffersTheStart) {
  const TempDir folder;
  const std::string name = folder.file("none.sav");
  const auto game = loaded_game(name);
  EXPECT_EQ(game->get_mode(), Mode::START);
  EXPECT_EQ(game->get_message(), "Cannot load " + name + ": no such file or directory");
  write_file(folder.file("good.sav"), SmallCity::save_text(5, {{1, 1, HOUSE, 7}}));
  type(*game, "l");
  ASSERT_EQ(game->get_answer(), "");
  answer(*game, folder.file("good.sav"));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_message(), "Loaded " + folder.file("good.sav"));
  EXPECT_EQ(game->get_city()->get_population(), 7);
}

TEST(ScreenGameTest, KeysWaitWhileTheTerminalIsTooSmall) {
  const auto game = new_game();
  game->resize(10, 40);
  type(*game, "e");
  EXPECT_TRUE(game->get_city()->is_empty_at(0, 0));
  game->resize(24, 80);
  type(*game, "e");
  EXPECT_FALSE(game->get_city()->is_empty_at(0, 0));
}

TEST(ScreenGameTest, HelpAndLongInformationToggle) {
  const auto game = new_game();
  type(*game, "?");
  EXPECT_EQ(game->get_mode(), Mode::HELP);
  type(*game, "e");  // goes back, builds nothing
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_TRUE(game->get_city()->is_empty_at(0, 0));
  type(*game, "l");
  EXPECT_TRUE(game->shows_long_information());
  type(*game, "L");
  EXPECT_FALSE(game->shows_long_information());
}

// The same city built, played and saved on the screen and in the console dialogue gives the
// same file.
TEST(ScreenGameTest, SavesTheSameFileAsTheConsole) {
  const TempDir folder;
  const auto game = new_game(12);
  jump(*game, 2, 5);
  type(*game, "e");
  press(*game, Key::UP);
  type(*game, "c");
  type(*game, "nn");
  jump(*game, 3, 5);
  type(*game, "s");
  type(*game, "n");
  type(*game, "w");
  answer(*game, folder.file("screen.sav"));

  std::istringstream in("1\n12\n1\n5\n2 5\n1\n1\n2 4\n7\n7\n1\n3\n3 5\n7\n8\n" +
                        folder.file("console.sav") + "\n9\n");
  std::ostringstream out;
  GameEngine console({in, out});
  console.run();
  EXPECT_SAME_TEXT(read_file(folder.file("screen.sav")), read_file(folder.file("console.sav")));
}

// The keys that move the cursor without a letter, from (5,5) on a 20 by 20 city; the far moves
// stop at the map's edge.
TEST(ScreenGameTest, MovesForEveryMoveKey) {
  struct Case {
    const char* what;
    Key key;
    int x;
    int y;
  };
  const Case cases[] = {
      {"Shift or Ctrl Up", Key::pressed(Key::UP_FAR), 5, 0},
      {"Shift or Ctrl Down", Key::pressed(Key::DOWN_FAR), 5, 15},
      {"Shift or Ctrl Left", Key::pressed(Key::LEFT_FAR), 0, 5},
      {"Shift or Ctrl Right", Key::pressed(Key::RIGHT_FAR), 15, 5},
      {"keypad 8", Key::keypad('8'), 5, 4},
      {"keypad 2", Key::keypad('2'), 5, 6},
      {"keypad 4", Key::keypad('4'), 4, 5},
      {"keypad 6", Key::keypad('6'), 6, 5},
      {"keypad 7", Key::keypad('7'), 4, 4},
      {"keypad 9", Key::keypad('9'), 6, 4},
      {"keypad 1", Key::keypad('1'), 4, 6},
      {"keypad 3", Key::keypad('3'), 6, 6},
      {"keypad 5", Key::keypad('5'), 5, 5},
      {"keypad Enter", Key::keypad('\r'), 5, 5},
      // The wheel scrolls the map; a cursor still in view stays where it is.
      {"wheel up", Key::mouse_at(Key::Button::WHEEL_UP, true, 0, 0), 5, 5},
      {"wheel down", Key::mouse_at(Key::Button::WHEEL_DOWN, true, 0, 0), 5, 5},
      {"a release", Key::mouse_at(Key::Button::ANY, false, 3, 3), 5, 5},
  };
  for (const Case& c : cases) {
    const auto game = new_game(20);
    jump(*game, 5, 5);
    game->press(c.key);
    EXPECT_EQ(game->get_cursor().x, c.x) << c.what;
    EXPECT_EQ(game->get_cursor().y, c.y) << c.what;
    EXPECT_EQ(game->get_message(), "") << c.what;
    EXPECT_TRUE(game->get_city()->is_empty_at(5, 5)) << c.what;
  }
}

// No key that the game does not know changes the city: each says so and does nothing else.
TEST(ScreenGameTest, UnknownKeysChangeNothingAndSaySo) {
  const Key keys[] = {Key::pressed(Key::UNKNOWN), Key::function(5), Key::pressed(Key::DELETE),
                      Key::control('a'),          Key::keypad('.'), Key::keypad('+'),
                      Key::typed("\xc3\xa9")};
  for (const Key& key : keys) {
    const auto game = new_game();
    game->press(key);
    EXPECT_EQ(game->get_message(), "No such key: ? shows the keys") << key.text;
    EXPECT_TRUE(game->message_is_refusal());
    EXPECT_FALSE(game->has_unsaved_changes());
    EXPECT_EQ(game->get_mode(), Mode::PLAY);
    EXPECT_EQ(game->get_city()->get_turn(), 1);
  }
}

TEST(ScreenGameTest, APasteOnTheMapIsNotPlayed) {
  const auto game = new_game();
  game->press(Key::pasted("hello\rqnnd"));
  EXPECT_EQ(game->get_message(), "Pasted text is not played as keys: type the keys one by one");
  EXPECT_TRUE(game->message_is_refusal());
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_city()->get_turn(), 1);
  EXPECT_FALSE(game->has_unsaved_changes());
}

// Nothing typed or pasted into an answer vanishes without a word: what it cannot hold (line ends,
// Tabs, other controls, bytes that are no text) is named, and what would pass its limit is
// refused whole, with the limit in words.
TEST(ScreenGameTest, NothingTypedIsDroppedSilently) {
  struct Case {
    const char* what;
    std::string before;  // typed first
    Key key;
    std::string answer;  // after the key
    std::string message;
  };
  const std::string limit = std::to_string(ScreenGame::ANSWER_LIMIT);
  const std::string full(ScreenGame::ANSWER_LIMIT, 'x');
  const std::string all_but_one(ScreenGame::ANSWER_LIMIT - 1, 'x');
  const std::vector<Case> cases{
      {"controls in a paste", "", Key::pasted("3\t \xc3\xa9\x1b[A\r\n"), "3 \xc3\xa9[A",
       "Left out: 1 line end, 1 Tab and 1 other control character"},
      {"lines of a paste", "", Key::pasted("a\nb\r\nc\rd"), "abcd", "Left out: 3 line ends"},
      {"bytes of a paste that are no text", "", Key::pasted("ab", {2, false, false}), "ab",
       "Left out: 2 bytes that are no text"},
      {"a paste with no end", "", Key::pasted("ab", {0, false, true}), "ab",
       "The paste had no end: taken as ended after a second"},
      {"a paste with no end, and a Tab", "", Key::pasted("a\tb", {0, false, true}), "ab",
       "The paste had no end: taken as ended after a second; left out: 1 Tab"},
      {"a paste that fits exactly", "", Key::pasted(full), full, ""},
      {"a paste past the limit", "ab", Key::pasted(full), "ab",
       "Not pasted: an answer holds at most " + limit + " bytes"},
      {"a paste that lost its end on the way", "", Key::pasted("abc", {0, true, false}), "",
       "Not pasted: an answer holds at most " + limit + " bytes"},
      {"a character of two bytes with room for one", all_but_one, Key::pasted("\xc3\xa9"),
       all_but_one, "Not pasted: an answer holds at most " + limit + " bytes"},
      {"a key typed past the limit", full, Key::typed("y"), full,
       "Not typed: an answer holds at most " + limit + " bytes"},
      {"Tab", "ab", Key::pressed(Key::TAB), "ab", "Left out: a Tab, which an answer cannot hold"},
      {"a byte that is no text", "ab", Key::invalid("\xff"), "ab",
       "Left out: \\377, not text in this terminal"},
      {"a long run of them", "", Key::invalid("\xff\xfe\xfd\xfc\xfb"), "",
       "Left out: \\377\\376\\375\\374..., not text in this terminal"},
  };
  for (const Case& c : cases) {
    const auto game = new_game();
    type(*game, "w");
    press(*game, Key::BACKSPACE);  // nothing offered yet: the answer is empty
    ASSERT_EQ(game->get_answer(), "");
    game->press(Key::pasted(c.before));
    game->press(c.key);
    EXPECT_EQ(game->get_mode(), Mode::ASK) << c.what;
    EXPECT_EQ(game->get_answer(), c.answer) << c.what;
    EXPECT_EQ(game->get_message(), c.message) << c.what;
    EXPECT_EQ(game->message_is_refusal(), !c.message.empty()) << c.what;
  }
}

// On the map, bytes that are no text and a paste that never ended are said to be left out; the
// key after them acts as ever.
TEST(ScreenGameTest, OnTheMapWhatIsLeftOutIsSaid) {
  const auto game = new_game();
  game->press(Key::invalid("\xc3"));
  EXPECT_EQ(game->get_message(), "Left out: \\303, not text in this terminal");
  game->press(Key::pasted("qqq", {0, false, true}));
  EXPECT_EQ(game->get_message(), "Paste with no end, ended after a second: not played as keys");
  EXPECT_FALSE(game->has_unsaved_changes());
  type(*game, "e");
  EXPECT_EQ(game->get_message(), "Built a House at (0,0) for $50");
}

// A name that would show as nothing, only marks and characters of no width, is refused for a save
// and a load alike, and stays to be mended.
TEST(ScreenGameTest, ANameThatShowsNothingIsRefused) {
  const Utf8Locale locale;
  if (!locale.found()) {
    GTEST_SKIP() << "no UTF-8 locale on this machine: display widths cannot be checked";
  }
  const TempDir folder;
  const std::string invisible = "\xe2\x80\x8b\xcc\x81";  // a zero-width space and an accent
  // A save on the map, a load on the start screen.
  for (const bool saving : {true, false}) {
    const char* key = saving ? "w" : "l";
    auto game = saving ? new_game() : std::make_unique<ScreenGame>(std::nullopt);
    type(*game, key);
    game->press(Key::pasted(invisible));
    press(*game, Key::ENTER);
    EXPECT_EQ(game->get_mode(), Mode::ASK) << key;
    EXPECT_EQ(game->get_answer(), invisible) << key;
    EXPECT_EQ(game->get_message(), "Type a name that shows: this one takes no room on the screen")
        << key;
  }
  // A name with a letter among them shows, and is saved.
  const auto game = new_game();
  type(*game, "w");
  game->press(Key::pasted(folder.file("a" + invisible)));
  press(*game, Key::ENTER);
  EXPECT_EQ(game->get_message(), "Saved to " + folder.file("a" + invisible));
}

// Saving over a file other than the city's own asks first: anything but y goes back to the name,
// y replaces it. The city's own file, a new name and a name the save refuses ask nothing.
TEST(ScreenGameTest, AsksBeforeReplacingAnotherFile) {
  const TempDir folder;
  const std::string notes = folder.file("notes.txt");
  write_file(notes, "my notes\n");
  const auto game = new_game();
  type(*game, "e");
  type(*game, "w");
  answer(*game, notes);
  ASSERT_EQ(game->get_mode(), Mode::REPLACE);
  const CityView::Named question = game->get_replace_question();
  EXPECT_EQ(question.text(), notes + " exists. Replace it? (y/n)");
  for (const Key& no : {Key::typed("n"), Key::pressed(Key::ENTER), Key::pressed(Key::ESCAPE),
                        Key::pressed(Key::INTERRUPT)}) {
    game->press(no);
    EXPECT_EQ(game->get_mode(), Mode::ASK);
    EXPECT_EQ(game->get_answer(), notes);
    EXPECT_SAME_TEXT(read_file(notes), "my notes\n");
    press(*game, Key::ENTER);
    ASSERT_EQ(game->get_mode(), Mode::REPLACE);
  }
  type(*game, "y");
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_message(), "Saved to " + notes);
  EXPECT_SAME_TEXT(read_file(notes), SaveFile::text(*game->get_city()));
  // Now the city's own file, by its name or another: saved without a question.
  type(*game, "e");
  type(*game, "w");
  press(*game, Key::ENTER);
  EXPECT_EQ(game->get_message(), "Saved to " + notes);
  const std::string folder_name = folder.path().string();
  type(*game, "w");
  game->press(Key::control('u'));
  answer(*game, folder_name + "/./notes.txt");
  EXPECT_EQ(game->get_message(), "Saved to " + folder_name + "/./notes.txt");
  // A new name, and a directory, which the save refuses: no question.
  type(*game, "w");
  game->press(Key::control('u'));
  answer(*game, folder.file("new.sav"));
  EXPECT_EQ(game->get_message(), "Saved to " + folder.file("new.sav"));
  type(*game, "w");
  game->press(Key::control('u'));
  answer(*game, folder_name);
  EXPECT_EQ(game->get_message(), "Cannot save to " + folder_name + ": it is a directory");
}

// The question before quitting leads to the same question before a file is replaced, and y saves
// and quits.
TEST(ScreenGameTest, QuittingAsksBeforeReplacingToo) {
  const TempDir folder;
  const std::string other = folder.file("other.sav");
  write_file(other, "not a city\n");
  const auto game = new_game();
  type(*game, "eqy");
  answer(*game, other);
  ASSERT_EQ(game->get_mode(), Mode::REPLACE);
  EXPECT_TRUE(game->saves_before_quitting());
  type(*game, "n");
  EXPECT_EQ(game->get_mode(), Mode::ASK);
  EXPECT_TRUE(game->saves_before_quitting());
  press(*game, Key::ENTER);
  type(*game, "y");
  EXPECT_TRUE(game->is_done());
  EXPECT_SAME_TEXT(read_file(other), SaveFile::text(*game->get_city()));
}

// A message that quotes a name says where the name stands in it, so that the screen can cut the
// name and keep the reason; the name follows the screen's one rule for quotes.
TEST(ScreenGameTest, MessagesKnowWhereTheirNameIs) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "w");
  const std::string name = folder.file("missing/ spaced ");
  answer(*game, name);
  const std::string shown = "\"" + name + "\"";
  EXPECT_EQ(game->get_message(), "Cannot save to " + shown + ": no such file or directory");
  ASSERT_TRUE(game->get_message_name().has_value());
  EXPECT_EQ(
      game->get_message().substr(game->get_message_name()->at, game->get_message_name()->size),
      shown);
  type(*game, "j");
  answer(*game, "12 x");
  ASSERT_TRUE(game->get_message_name().has_value());
  EXPECT_EQ(
      game->get_message().substr(game->get_message_name()->at, game->get_message_name()->size),
      "12 x");
  type(*game, "e");
  EXPECT_FALSE(game->get_message_name().has_value());
  EXPECT_EQ(ScreenGame::shown_file_name("a b"), "a b");
  EXPECT_EQ(ScreenGame::shown_file_name(" a"), "\" a\"");
  EXPECT_EQ(ScreenGame::shown_file_name("a\n "), "\"a\\n \"");
}

// The chart picks a turn with Left, Right, Home and End, within the session's turns; any other
// key goes back to the map, and Ctrl-C asks about quitting.
TEST(ScreenGameTest, TheChartPicksATurn) {
  const auto game = new_game();
  type(*game, "nnnt");
  ASSERT_EQ(game->get_mode(), Mode::CHART);
  EXPECT_EQ(game->get_chart_pick(), 3u);
  press(*game, Key::RIGHT);
  EXPECT_EQ(game->get_chart_pick(), 3u);
  press(*game, Key::LEFT);
  EXPECT_EQ(game->get_chart_pick(), 2u);
  press(*game, Key::HOME);
  EXPECT_EQ(game->get_chart_pick(), 0u);
  press(*game, Key::LEFT);
  EXPECT_EQ(game->get_chart_pick(), 0u);
  press(*game, Key::END);
  EXPECT_EQ(game->get_chart_pick(), 3u);
  type(*game, std::string(1, free_map_letter()));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_city()->get_turn(), 4) << "the key only went back";
  type(*game, "ut");
  EXPECT_EQ(game->get_chart_pick(), 2u) << "opened on the last turn, the undone one gone";
  press(*game, Key::INTERRUPT);
  EXPECT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
}

// The preview follows the cursor and the city: worked out again once either changes.
TEST(ScreenGameTest, ThePreviewFollowsTheCursorAndTheCity) {
  ScreenGame start(std::nullopt);
  EXPECT_FALSE(start.has_preview()) << "no city, no preview";
  const auto game = new_game();
  EXPECT_TRUE(game->has_preview());
  const CitySession::Preview& preview = game->get_preview();
  EXPECT_FALSE(preview.on_building);
  EXPECT_EQ(preview.built[Building::CLINIC - 1].growth_rate, 60);
  type(*game, "c");
  EXPECT_TRUE(game->get_preview().on_building);
  EXPECT_EQ(game->get_preview().demolished.growth_rate, 0);
  press(*game, Key::RIGHT);
  EXPECT_EQ(game->get_preview().at.x, 1);
  EXPECT_EQ(game->get_preview().built[Building::CLINIC - 1].growth_rate, 60)
      << "30 and 30 beside the first";
  type(*game, "u");
  EXPECT_EQ(game->get_preview().built[Building::CLINIC - 1].growth_rate, 60);
  EXPECT_EQ(game->get_preview().now.growth_rate, 0);
  EXPECT_EQ(game->get_preview().now.budget, 150);
}

TEST(ScreenGameTest, TheKeypadTypesInAnAnswer) {
  const auto game = new_game(20);
  type(*game, "j");
  for (const char c : std::string("12.")) {
    game->press(Key::keypad(c));
  }
  EXPECT_EQ(game->get_answer(), "12.");
  press(*game, Key::BACKSPACE);
  type(*game, " ");
  game->press(Key::keypad('7'));
  game->press(Key::keypad('\r'));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_cursor().x, 12);
  EXPECT_EQ(game->get_cursor().y, 7);
}

TEST(ScreenGameTest, CtrlCAsksAsQDoes) {
  // Nothing changed: it quits at once, from the start screen too.
  auto game = new_game();
  press(*game, Key::INTERRUPT);
  EXPECT_TRUE(game->is_done());
  ScreenGame start(std::nullopt);
  start.resize(24, 80);
  start.press(Key::pressed(Key::INTERRUPT));
  EXPECT_TRUE(start.is_done());

  // A changed city is asked about; a second Ctrl-C quits without saving.
  game = new_game();
  type(*game, "e");
  press(*game, Key::INTERRUPT);
  ASSERT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
  press(*game, Key::INTERRUPT);
  EXPECT_TRUE(game->is_done());

  // From the help, it asks as well.
  game = new_game();
  type(*game, "e?");
  press(*game, Key::INTERRUPT);
  EXPECT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
}

TEST(ScreenGameTest, CtrlCInAnAnswerCancelsItAndKeepsTheCity) {
  for (const char* opened : {"w", "j", "qy"}) {
    const auto game = new_game();
    type(*game, "e");
    type(*game, opened);
    ASSERT_EQ(game->get_mode(), Mode::ASK) << opened;
    press(*game, Key::INTERRUPT);
    EXPECT_EQ(game->get_mode(), Mode::PLAY) << opened;
    EXPECT_TRUE(game->has_unsaved_changes()) << opened;
    EXPECT_FALSE(game->get_city()->is_empty_at(0, 0)) << opened;
  }
}

TEST(ScreenGameTest, EscapeAtTheQuestionForgetsTheQuit) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "e");
  type(*game, "q");
  press(*game, Key::ESCAPE);
  type(*game, "w");
  answer(*game, folder.file("city.sav"));
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_FALSE(game->is_done());
  // And after a save offered at the question was cancelled.
  press(*game, Key::RIGHT);
  type(*game, "eqy");
  ASSERT_EQ(game->get_mode(), Mode::ASK);
  press(*game, Key::ESCAPE);
  type(*game, "w");
  answer(*game, folder.file("city.sav"));
  EXPECT_FALSE(game->is_done());
}

TEST(ScreenGameTest, OnATerminalTooSmallOnlyQuittingWorks) {
  const TempDir folder;
  // Nothing changed: q quits at once, and so does Ctrl-C.
  for (const Key& quit : {Key::typed("q"), Key::pressed(Key::INTERRUPT)}) {
    const auto game = new_game();
    game->resize(10, 40);
    press(*game, Key::DOWN);
    type(*game, "nw");
    EXPECT_EQ(game->get_mode(), Mode::PLAY);
    EXPECT_EQ(game->get_city()->get_turn(), 1);
    EXPECT_EQ(game->get_cursor().y, 0);
    game->press(quit);
    EXPECT_TRUE(game->is_done());
  }
  // A changed city is asked about first, and the question is answered as usual: here a save.
  const auto game = new_game();
  type(*game, "e");
  type(*game, "j");
  game->resize(10, 40);
  type(*game, "q");
  ASSERT_EQ(game->get_mode(), Mode::QUIT_QUESTION);
  type(*game, "y");
  ASSERT_EQ(game->get_mode(), Mode::ASK);
  EXPECT_TRUE(game->saves_before_quitting());
  answer(*game, folder.file("small.sav"));
  EXPECT_TRUE(game->is_done());
  EXPECT_SAME_TEXT(read_file(folder.file("small.sav")), SaveFile::text(*game->get_city()));
}

// The command keys and the kinds' letters share the map's keys: a letter may do one thing only.
TEST(ScreenGameTest, NoKindLetterTakesACommandKey) {
  std::string letters;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    letters += ScreenKeys::lower(kind.map_letter);
  }
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(letters.find(letters[i]), i) << letters[i] << " names two kinds";
  }
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    EXPECT_EQ(letters.find(ScreenKeys::lower(command.key)), std::string::npos) << command.key;
  }
}

}  // namespace

// An action, then its undo and its redo: the undo gives back the save text from before it, byte
// for byte, budget and turn included, and the redo the one from after it.
struct UndoCase {
  const char* name;
  std::vector<SmallCity::Placed> placed;
  const char* keys;  // typed at (1,1)
  const char* undone;
  const char* redone;
};

class ScreenUndoTest : public ::testing::TestWithParam<UndoCase> {};

TEST_P(ScreenUndoTest, UndoRestoresTheSaveTextAndRedoDoesItAgain) {
  const UndoCase& c = GetParam();
  const TempDir folder;
  write_file(folder.file("city.sav"), SmallCity::save_text(5, c.placed, 1000, 4));
  const auto game = loaded_game(folder.file("city.sav"));
  jump(*game, 1, 1);
  const std::string before = SaveFile::text(*game->get_city());
  type(*game, c.keys);
  const std::string after = SaveFile::text(*game->get_city());
  ASSERT_NE(after, before) << game->get_message();

  type(*game, "u");
  EXPECT_EQ(game->get_message(), c.undone);
  EXPECT_FALSE(game->message_is_refusal());
  EXPECT_SAME_TEXT(SaveFile::text(*game->get_city()), before);
  EXPECT_FALSE(game->has_unsaved_changes());

  type(*game, "r");
  EXPECT_EQ(game->get_message(), c.redone);
  EXPECT_SAME_TEXT(SaveFile::text(*game->get_city()), after);
  EXPECT_TRUE(game->has_unsaved_changes());
  // What the panel foresees is read again after each.
  EXPECT_EQ(game->get_outlook().revenue, game->get_city()->get_outlook().revenue);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ScreenUndoTest,
    ::testing::Values(UndoCase{"Build",
                               {{1, 2, small_city::HOUSE, 3}},
                               "e",
                               "Undid the House built at (1,1)",
                               "Redid the House built at (1,1)"},
                      UndoCase{"Demolition",
                               {{1, 1, small_city::GOLD, 0}, {1, 2, small_city::HOUSE, 3}},
                               "d",
                               "Undid the demolition of the Gold Mine at (1,1)",
                               "Redid the demolition of the Gold Mine at (1,1)"},
                      UndoCase{"Turn",
                               {{1, 1, small_city::CLINIC, 0},
                                {1, 2, small_city::HOUSE, 3},
                                {2, 2, small_city::SILVER, 0}},
                               "n",
                               "Undid the turn: back to turn 4",
                               "Redid the turn: now turn 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenGameTest, NothingToUndoOrRedoSaysSo) {
  const auto game = new_game();
  type(*game, "u");
  EXPECT_EQ(game->get_message(), "Nothing to undo");
  EXPECT_TRUE(game->message_is_refusal());
  type(*game, "e");
  type(*game, "r");
  EXPECT_EQ(game->get_message(), "Nothing to redo");
  EXPECT_TRUE(game->message_is_refusal());
  // A new action after an undo forgets what could have been redone.
  type(*game, "u");
  press(*game, Key::RIGHT);
  type(*game, "c");
  type(*game, "r");
  EXPECT_EQ(game->get_message(), "Nothing to redo");
  EXPECT_TRUE(game->get_city()->is_empty_at(0, 0));
}

// Unsaved changes follow the undo: back at the saved city, quitting asks nothing; away from it,
// in either direction, it asks.
TEST(ScreenGameTest, UnsavedChangesFollowTheUndo) {
  const TempDir folder;
  const auto game = new_game();
  type(*game, "e");
  type(*game, "u");
  EXPECT_FALSE(game->has_unsaved_changes());
  type(*game, "r");
  type(*game, "w");
  answer(*game, folder.file("city.sav"));
  ASSERT_FALSE(game->has_unsaved_changes()) << game->get_message();
  type(*game, "u");
  EXPECT_TRUE(game->has_unsaved_changes());
  type(*game, "r");
  EXPECT_FALSE(game->has_unsaved_changes());
  type(*game, "n");
  type(*game, "u");
  type(*game, "q");
  EXPECT_EQ(game->get_mode(), Mode::DONE);
}

// The chart records the city as founded or loaded and after each turn; an undone turn leaves
// it, and a redone one comes back with the same figures.
TEST(ScreenGameTest, TheChartFollowsTheTurns) {
  const auto game = new_game();
  ASSERT_EQ(game->get_chart().recorded().size(), 1u);
  EXPECT_EQ(game->get_chart().recorded()[0].budget, 150);
  type(*game, "e");
  press(*game, Key::RIGHT);
  type(*game, "c");
  press(*game, Key::LEFT);
  press(*game, Key::DOWN);
  type(*game, "s");
  type(*game, "nn");
  ASSERT_EQ(game->get_chart().recorded().size(), 3u);
  const TurnFigures last = game->get_chart().recorded().back();
  EXPECT_EQ(last.turn, 3);
  EXPECT_EQ(last.revenue, 12);
  EXPECT_EQ(last.budget, game->get_city()->get_budget());
  EXPECT_EQ(last.population, game->get_city()->get_population());
  type(*game, "u");
  EXPECT_EQ(game->get_chart().recorded().size(), 2u);
  type(*game, "r");
  ASSERT_EQ(game->get_chart().recorded().size(), 3u);
  EXPECT_EQ(game->get_chart().recorded().back().revenue, last.revenue);
  EXPECT_EQ(game->get_chart().recorded().back().budget, last.budget);
  // An undone demolition is no turn: the chart stays.
  type(*game, "d");
  ASSERT_EQ(game->get_message(), "Demolished a Silver Mine at (0,1); nothing is refunded");
  type(*game, "u");
  EXPECT_EQ(game->get_chart().recorded().size(), 3u);

  type(*game, "t");
  EXPECT_EQ(game->get_mode(), Mode::CHART);
  type(*game, "n");  // any key goes back, and does nothing else
  EXPECT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_city()->get_turn(), 3);
}

// The next turn's line is the turn's own figure: an empty House beside a Gold Mine shows a loss
// in the status that the turn does not make.
TEST(ScreenGameTest, NextTurnIsWhatTheTurnDoes) {
  const TempDir folder;
  write_file(folder.file("city.sav"), SmallCity::save_text(5, {{1, 1, small_city::HOUSE, 0},
                                                               {2, 1, small_city::GOLD, 0},
                                                               {4, 4, small_city::CLINIC, 0}}));
  const auto game = loaded_game(folder.file("city.sav"));
  ASSERT_LT(game->get_outlook().population_growth, 0);
  EXPECT_EQ(game->get_next_turn().population_change, 0);
  const int budget = game->get_city()->get_budget();
  type(*game, "n");
  EXPECT_EQ(game->get_city()->get_population(), 0);
  EXPECT_EQ(game->get_next_turn().budget_change, 0);
  EXPECT_EQ(game->get_city()->get_budget(), budget);
}
