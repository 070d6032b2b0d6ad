// The full screen's journal played key by key: the start screen's offer and each of its keys,
// with a city file named and without; the journal's failure said once; which ways out leave a
// journal to recover and which remove it; the question before a save asked again at its answer;
// and the games still running, named at the start.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "SaveFile.h"
#include "ScreenGame.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Mode = ScreenGame::Mode;
using Key = ScreenKey;

void type(ScreenGame& game, const std::string& text) {
  for (char c : text) {
    game.press(Key::typed(std::string(1, c)));
  }
}

void answer(ScreenGame& game, const std::string& text) {
  type(game, text);
  game.press(Key::pressed(Key::ENTER));
}

// A process that has ended: a child, waited for.
JournalRecord::Game ended_game() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  const Result<ProcessIdentity> identity = ProcessIdentity::of(child);
  ::waitpid(child, nullptr, 0);
  return {identity ? identity.value() : ProcessIdentity{child, 1, "boot"}, 0};
}

struct Place {
  TempDir dir;
  std::string state = (dir.path() / "state").string();
  std::string file = dir.file("a.sav");

  // A game of the state folder; one that `ended` is killed when it goes, as far as the next
  // game can tell.
  std::unique_ptr<ScreenGame> game(const std::optional<std::string>& city_file, bool ended = false,
                                   std::optional<ProcessIdentity> process = std::nullopt) const {
    CityKeeper::Keeping keeping = CityKeeper::in_folder(state);
    if (ended) {
      keeping.game = ended_game();
    }
    if (process) {
      keeping.game.process = *process;
    }
    auto made = std::make_unique<ScreenGame>(city_file, CityHistory::Limits{}, std::move(keeping));
    made->resize(24, 80);
    return made;
  }
  std::size_t journals() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(state)) {
      count += entry.path().extension() == ".journal" ? 1 : 0;
    }
    return count;
  }
  // a.sav with a House, then a game that loads it, builds a Clinic and plays a turn unsaved,
  // and is killed.
  void leave_a_game_of_the_file() const {
    std::unique_ptr<ScreenGame> first = game(std::nullopt, true);
    type(*first, "n");
    answer(*first, "10");
    type(*first, "e");
    type(*first, "w");
    answer(*first, file);
    ASSERT_EQ(first->get_message(), "Saved to " + file);
    first->press(Key::pressed(Key::RIGHT));
    type(*first, "cn");
    ASSERT_TRUE(first->has_unsaved_changes());
  }
};

TEST(ScreenJournalTest, TheOfferIsAnsweredKeyByKey) {
  struct Case {
    const char* what;
    bool with_file;
    std::string keys;
    Mode mode;
    // The city's turn afterwards (0: none), and the message's beginning.
    int turn;
    std::string message;
    std::size_t journals;
  };
  const Case cases[] = {
      {"r recovers", false, "r", Mode::PLAY, 2, "Recovered ", 1},
      {"o opens the saved file", false, "o", Mode::PLAY, 1, "Loaded ", 2},
      {"d discards", false, "d", Mode::START, 0, "Discarded the game of ", 0},
      {"Esc goes on", false, "\x1b", Mode::START, 0, "", 1},
      {"a key of the start acts", false, "n", Mode::ASK, 0, "", 1},
      {"with a file, r recovers", true, "r", Mode::PLAY, 2, "Recovered ", 1},
      {"with a file, d discards and loads it", true, "d", Mode::PLAY, 1, "Loaded ", 1},
      {"with a file, Esc loads it", true, "\x1b", Mode::PLAY, 1, "Loaded ", 2},
      {"with a file, any other key loads it, and does nothing more", true, "n", Mode::PLAY, 1,
       "Loaded ", 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Place place;
    place.leave_a_game_of_the_file();
    std::unique_ptr<ScreenGame> game =
        place.game(test.with_file ? std::optional(place.file) : std::nullopt);
    ASSERT_EQ(game->get_mode(), Mode::RECOVER);
    ASSERT_TRUE(game->get_offer());
    EXPECT_TRUE(game->get_offer()->text().starts_with("The game of " + place.file + " ended "));
    EXPECT_TRUE(game->get_offer()->text().ends_with(": turn 2, 2 actions after its last save"));
    EXPECT_EQ(
        game->get_offer_keys(),
        (std::vector<std::string>{"r recover", "o open the saved file", "d discard", "Esc go on"}));
    if (test.keys == "\x1b") {
      game->press(Key::pressed(Key::ESCAPE));
    } else {
      type(*game, test.keys);
    }
    EXPECT_EQ(game->get_mode(), test.mode);
    EXPECT_EQ(game->get_city() ? game->get_city()->get_turn() : 0, test.turn);
    EXPECT_TRUE(game->get_message().starts_with(test.message)) << game->get_message();
    EXPECT_FALSE(game->get_offer());
    EXPECT_EQ(place.journals(), test.journals);
  }
}

// A recovered game is the game as it stood: its city, its undo and its file for the next save.
TEST(ScreenJournalTest, ARecoveredGameGoesOnWhereItStood) {
  Place place;
  place.leave_a_game_of_the_file();
  std::unique_ptr<ScreenGame> game = place.game(std::nullopt);
  type(*game, "r");
  ASSERT_EQ(game->get_mode(), Mode::PLAY);
  EXPECT_EQ(game->get_message(),
            "Recovered " + place.file + " at turn 2, with 2 actions after its last save");
  EXPECT_EQ(game->get_file_name(), place.file);
  EXPECT_TRUE(game->has_unsaved_changes());
  type(*game, "uu");
  EXPECT_FALSE(game->has_unsaved_changes()) << "back at the city as saved";
  type(*game, "q");
  EXPECT_TRUE(game->is_done());
  EXPECT_EQ(place.journals(), 0u);
}

// Which ways out leave a journal for the next game: only those where the city had unsaved
// changes and no one could be asked.
TEST(ScreenJournalTest, OnlyAGameThatEndsUnaskedLeavesItsJournal) {
  struct Case {
    const char* what;
    std::string keys;
    bool unasked;
    std::size_t journals;
  };
  const Case cases[] = {
      {"q with nothing unsaved", "q", false, 0}, {"n at the quit question", "eqn", false, 0},
      {"Ctrl-C twice", "e\x03\x03", false, 0},   {"ended unasked, nothing unsaved", "", true, 0},
      {"ended unasked, unsaved", "e", true, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Place place;
    std::unique_ptr<ScreenGame> game = place.game(std::nullopt);
    type(*game, "n");
    answer(*game, "10");
    EXPECT_EQ(place.journals(), 1u);
    for (const char c : test.keys) {
      game->press(c == '\x03' ? Key::pressed(Key::INTERRUPT) : Key::typed(std::string(1, c)));
    }
    if (test.unasked) {
      game->end_unasked(std::nullopt);
    } else {
      EXPECT_TRUE(game->is_done());
    }
    EXPECT_EQ(place.journals(), test.journals);
  }
}

TEST(ScreenJournalTest, AJournalThatCannotBeWrittenIsSaidOnce) {
  Place place;
  write_file(place.state, "a file where the folder goes");
  std::unique_ptr<ScreenGame> game = place.game(std::nullopt);
  EXPECT_TRUE(game->message_is_refusal());
  EXPECT_EQ(game->get_message(),
            "A crash would now lose the changes since the last save: the journal fails (" +
                place.state + ": it is not a folder)");
  type(*game, "n");
  answer(*game, "10");
  type(*game, "e");
  EXPECT_EQ(game->get_message(), "Built a House at (0,0) for $50");
  EXPECT_FALSE(game->sync_journal(false));
}

// The question before a save holds for the file it was asked of: at its answer, what stands
// there is looked at again, and another question is asked where it is another file.
TEST(ScreenJournalTest, TheReplaceQuestionIsAskedAgainWhereTheFileChanged) {
  Place place;
  const std::string other = place.dir.file("other.sav");
  const std::string notes = place.dir.file("notes.txt");
  write_file(other, "another city\n");
  write_file(notes, "notes\n");
  std::unique_ptr<ScreenGame> game = place.game(std::nullopt);
  type(*game, "n");
  answer(*game, "10");
  type(*game, "ew");
  answer(*game, other);
  ASSERT_EQ(game->get_mode(), Mode::REPLACE);
  EXPECT_EQ(game->get_replace_question().text(), other + " exists. Replace it? (y/n)");
  fs::remove(other);
  fs::create_symlink(notes, other);
  type(*game, "y");
  ASSERT_EQ(game->get_mode(), Mode::REPLACE) << "asked again";
  EXPECT_EQ(game->get_replace_question().text(),
            other + ", a link to " + notes + ", exists. Replace it? (y/n)");
  EXPECT_EQ(read_file(notes), "notes\n");
  type(*game, "y");
  EXPECT_EQ(game->get_message(), "Saved to " + other);
  EXPECT_EQ(read_file(notes), SaveFile::text(*game->get_city()));
}

// A game still running is named on the start screen and offered nothing; a second game of its
// file hears that it is played. The first game is here another running process: this one's
// parent.
TEST(ScreenJournalTest, AGameStillRunningIsNamedNotOffered) {
  Place place;
  ASSERT_TRUE(SaveFile::save(City(10), place.file));
  const Result<ProcessIdentity> parent = ProcessIdentity::of(::getppid());
  ASSERT_TRUE(parent) << parent.error();
  std::unique_ptr<ScreenGame> first = place.game(place.file, false, parent.value());
  type(*first, "e");
  const std::string pid = std::to_string(::getppid());
  std::unique_ptr<ScreenGame> start = place.game(std::nullopt);
  EXPECT_EQ(start->get_mode(), Mode::START);
  ASSERT_EQ(start->get_playing().size(), 1u);
  EXPECT_TRUE(start->get_playing()[0].text().starts_with(place.file +
                                                         " is being played by process " + pid));
  std::unique_ptr<ScreenGame> second = place.game(place.file);
  EXPECT_EQ(second->get_message(),
            "Loaded " + place.file + "; another game is playing it too (process " + pid + ")");
}

}  // namespace
