// The console dialogue as a player at a terminal lives it: an answer can only be typed once its
// question is on the screen. GameEngine flushes what it wrote before every read, whatever the
// streams it is given: a game started with no tie between them (as here) must show each prompt
// all the same.

#include "GameEngine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "LargeText.h"
#include "TempDir.h"

namespace {

// The game's output as it reaches the player: what it flushed is shown, what it only wrote is
// still pending.
class PlayersScreen : public std::streambuf {
 public:
  const std::string& shown() const { return shown_; }
  const std::string& pending() const { return pending_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    shown_ += pending_;
    pending_.clear();
    return 0;
  }

 private:
  std::string shown_;
  std::string pending_;
};

// The player's keyboard: each answer is typed when the game waits for one, a line at a time.
// Each wait is noted with what the screen showed then, and what the game had written but not
// yet shown.
class PlayersKeyboard : public std::streambuf {
 public:
  struct Wait {
    std::string shown;
    std::string pending;
  };

  PlayersKeyboard(const PlayersScreen& screen, std::vector<std::string> answers)
      : screen(screen), answers(std::move(answers)) {}

  const std::vector<Wait>& waits() const { return waits_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) {
      return traits_type::to_int_type(*gptr());
    }
    waits_.push_back({screen.shown(), screen.pending()});
    if (next == answers.size()) {
      return traits_type::eof();
    }
    typed = answers[next++] + "\n";
    setg(typed.data(), typed.data(), typed.data() + typed.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  const PlayersScreen& screen;
  std::vector<std::string> answers;
  std::size_t next = 0;
  std::string typed;
  std::vector<Wait> waits_;
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every prompt there is, each answered once the game waits: the start menu, a file name that
// cannot be loaded, the grid size (refused once, which discards the line), the main menu, the
// kinds, the coordinates on two lines (a wait between the two numbers), and the file name of a
// save. Whenever the game waits, all it wrote is on the screen, and the screen ends with the
// question being asked.
TEST(GameEngineTest, EveryQuestionIsOnTheScreenBeforeTheAnswerIsRead) {
  TempDir dir;
  const std::string saved = dir.file("saved.txt");
  const std::vector<std::string> answers{"2",   dir.file("missing.txt"),
                                         "1",   "x",
                                         "12",  "1",
                                         "5",   "3",
                                         "4",   "3",
                                         "3 4", "2",
                                         "3 4", "8",
                                         saved, "9"};
  PlayersScreen screen;
  PlayersKeyboard keyboard(screen, answers);
  std::istream in(&keyboard);
  std::ostream out(&screen);
  {
    GameEngine game(Console{in, out});
    game.run();
  }
  const std::vector<PlayersKeyboard::Wait>& waits = keyboard.waits();
  ASSERT_EQ(waits.size(), answers.size()) << "the game read another number of answers";
  const std::vector<std::string> questions{"> ",
                                           "Please enter the filename: ",
                                           "> ",
                                           "Please enter grid size (Even number in 10 - 20): ",
                                           "Please enter grid size (Even number in 10 - 20): ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "> ",
                                           "Please enter the filename: ",
                                           "> "};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i + 1) + ", " + answers[i]);
    EXPECT_EQ(waits[i].pending, "") << "written but not shown while the game waited";
    EXPECT_TRUE(ends_with(waits[i].shown, questions[i]))
        << "the screen ends with: " << waits[i].shown.substr(waits[i].shown.size() - 40);
  }
  // The save went through: a city of 12 a side, the House built and demolished again.
  EXPECT_SAME_TEXT(read_file(saved).substr(0, 3), "12\n");
}

}  // namespace
