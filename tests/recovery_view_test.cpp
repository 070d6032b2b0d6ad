// What the game says of what it keeps beyond the city: the start screen's offer and its keys,
// the lines of `city --recover`, a game still running, named and offered nothing; a recovery,
// a load and its story, a journal that cannot be written, and the questions before a save
// replaces a file.

#include "RecoveryView.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// The times below are read in UTC: 1767436920 is 2026-01-03 10:42:00.
constexpr std::int64_t TEN_FORTY_TWO = 1767436920;
// Seconds in a day. Added to TEN_FORTY_TWO it gives a "now" on the next date, 2026-01-04 at 10:42,
// so the expected words must carry the date as well as the time.
constexpr std::int64_t DAY = 24 * 60 * 60;

// Pins the time zone to UTC around each test, so that the clock times spelled out below hold on a
// machine set to another zone.
class RecoveryViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // This pointer leads into the environment, which setenv may change, so the value is copied
    // into saved_zone before TZ is replaced.
    const char* zone = std::getenv("TZ");
    saved_zone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Puts the zone back for the tests that follow in the same process; tzset is needed again
  // because the C library keeps the zone it last read.
  void TearDown() override {
    if (saved_zone) {
      ::setenv("TZ", saved_zone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Holds no value when TZ was not set at all, which differs from TZ set to an empty string: the
  // first is undone by unsetenv, the second by setenv.
  std::optional<std::string> saved_zone;
};

// The common starting point: a city with a file, saved once, and three actions since. Tests change
// a field or two of it, so a differing line can be traced to that change.
Recovery::Entry an_entry() {
  Recovery::Entry entry;
  entry.journal = "a.sav-0123.abcdef.journal";
  // 4242 is the process number that the lines about a game still running must show.
  entry.game = JournalRecord::Game{{4242, 1, "boot"}, 0};
  entry.file = {"a.sav", "/home/p/a.sav", {}, 0};
  entry.turn = 4;
  entry.actions_after_save = 3;
  entry.when = TEN_FORTY_TWO;
  entry.has_city = true;
  return entry;
}

TEST_F(RecoveryViewTest, SaysWhenByTheLocalClock) {
  EXPECT_EQ(RecoveryView::when(TEN_FORTY_TWO, TEN_FORTY_TWO + 3600), "at 10:42");
  EXPECT_EQ(RecoveryView::when(TEN_FORTY_TWO, TEN_FORTY_TWO + DAY), "on 2026-01-03 at 10:42");
  // 10 h 42 min before 10:42 is midnight, and 5 seconds more is 00:00:05: still the same date as
  // "now", so no date is given, and the seconds are dropped.
  EXPECT_EQ(RecoveryView::when(TEN_FORTY_TWO - 10 * 3600 - 42 * 60 + 5, TEN_FORTY_TWO), "at 00:00");
}

TEST_F(RecoveryViewTest, ListsAGameALine) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and work only on
    // the entry handed to them.
    void (*change)(Recovery::Entry&);
    std::string line;
  };
  const Case cases[] = {
      {"a saved city", [](Recovery::Entry&) {},
       "/home/p/a.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42"},
      {"one action", [](Recovery::Entry& entry) { entry.actions_after_save = 1; },
       "/home/p/a.sav: turn 4, 1 action after its last save, on 2026-01-03 at 10:42"},
      {"a city never saved", [](Recovery::Entry& entry) { entry.file = {}; },
       "a new city, never saved: turn 4, 3 actions since it was founded, on 2026-01-03 at 10:42"},
      {"an emergency save",
       [](Recovery::Entry& entry) {
         entry.rescued.push_back({"a.sav.save", "/home/p/a.sav.save", {}, 0});
       },
       "/home/p/a.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42; saved in an "
       "emergency to /home/p/a.sav.save"},
      {"a damaged end", [](Recovery::Entry& entry) { entry.damaged = true; },
       "/home/p/a.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42; what follows "
       "its last whole record is left out"},
      {"a name that would act on the terminal",
       [](Recovery::Entry& entry) { entry.file.real_path = "/p/\x1b[2Jx.sav"; },
       "/p/\\033[2Jx.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42"},
      {"a game still running", [](Recovery::Entry& entry) { entry.running = true; },
       "/home/p/a.sav: being played by process 4242, its last action on 2026-01-03 at 10:42"},
  };
  for (const Case& test : cases) {
    // Made anew for each case, so that one case's change does not carry over into the next.
    Recovery::Entry entry = an_entry();
    test.change(entry);
    EXPECT_EQ(RecoveryView::listed(entry, TEN_FORTY_TWO + DAY), test.line) << test.what;
  }
}

TEST_F(RecoveryViewTest, OffersAGameInOneLineWithItsKeys) {
  const Recovery::Entry entry = an_entry();
  const CityView::Named offer = RecoveryView::offered(entry, TEN_FORTY_TWO + 60, 1, 1);
  EXPECT_EQ(offer.text(),
            "The game of a.sav ended at 10:42: turn 4, 3 actions after its last save");
  // The name is also kept apart from the words around it; text() gives the whole sentence, and
  // after holds what follows the name.
  EXPECT_EQ(offer.name, "a.sav");
  // The position appears only when there is more than one game: 1 of 1 above adds nothing, 2 of 3
  // ends the sentence with it.
  EXPECT_EQ(RecoveryView::offered(entry, TEN_FORTY_TWO + 60, 2, 3).after,
            " ended at 10:42: turn 4, 3 actions after its last save (2 of 3)");
  EXPECT_EQ(RecoveryView::offer_keys(entry),
            "r recover  o open the saved file  d discard  Esc go on");

  EXPECT_FALSE(RecoveryView::offered_rescue(entry));

  // A copy, since the unchanged entry is needed again at the end of the test.
  Recovery::Entry never_saved = entry;
  // With no file there is no last save to count from and nothing to open, so the sentence ends at
  // the actions and the o key goes.
  never_saved.file = {};
  never_saved.rescued.push_back({"city.save", "/home/p/city.save", {}, 0});
  EXPECT_EQ(RecoveryView::offered(never_saved, TEN_FORTY_TWO + 60, 1, 1).text(),
            "A game of a new city, never saved, ended at 10:42: turn 4, 3 actions");
  // Must stop the test when there is no offer, because the next check dereferences it.
  ASSERT_TRUE(RecoveryView::offered_rescue(never_saved));
  EXPECT_EQ(RecoveryView::offered_rescue(never_saved)->text(),
            "It was saved in an emergency to city.save");
  EXPECT_EQ(RecoveryView::offer_keys(never_saved), "r recover  d discard  Esc go on");

  // The entry's running flag is not set here: playing words the game as running whatever the flag,
  // and the caller chooses when to use it.
  EXPECT_EQ(RecoveryView::playing(entry, TEN_FORTY_TWO + 60).text(),
            "a.sav is being played by process 4242, its last action at 10:42");
}

// An empty name stands for a city without a file, and each message words that in its own way; a
// count of 1 takes the singular.
TEST_F(RecoveryViewTest, TellsWhatCameOfARecoveryALoadAndTheJournal) {
  struct Case {
    CityView::Named words;
    std::string text;
  };
  const Case cases[] = {
      {RecoveryView::recovered("a.sav", 4, 3, std::nullopt),
       "Recovered a.sav at turn 4, with 3 actions after its last save"},
      {RecoveryView::recovered("", 4, 1, std::string("nothing to undo")),
       "Recovered the new city at turn 4, with 1 action since it was founded; its journal's last "
       "records could not be replayed: nothing to undo"},
      {RecoveryView::discarded("a.sav"), "Discarded the game of a.sav"},
      {RecoveryView::discarded(""), "Discarded the game of a new city"},
      {RecoveryView::cannot_recover("a.sav", "input/output error"),
       "Cannot recover the game of a.sav: input/output error"},
      {RecoveryView::loaded_with_story("a.sav"), "Loaded a.sav, its chart and undo going on"},
      {RecoveryView::loaded_story_stale("a.sav"),
       "Loaded a.sav, changed since the game saved it: chart and undo begin anew"},
      {RecoveryView::loaded_while_played("a.sav", 77),
       "Loaded a.sav; another game is playing it too (process 77)"},
      {RecoveryView::journal_failed("no space left on device"),
       "A crash would now lose the changes since the last save: the journal fails (no space "
       "left on device)"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.words.text(), test.text);
  }
  EXPECT_EQ(RecoveryView::recovered("a.sav", 4, 3, std::nullopt).name, "a.sav");
}

TEST_F(RecoveryViewTest, AsksBeforeASaveReplacesAFileNamingWhatItReplaces) {
  using Kind = CityKeeper::Question::Kind;
  struct Case {
    Kind kind;
    // Empty when the file is not a link; otherwise the question names the target too.
    std::string link_target;
    std::string question;
  };
  const Case cases[] = {
      {Kind::EXISTS, "", "b.sav exists. Replace it? (y/n)"},
      {Kind::EXISTS, "/home/p/c.sav", "b.sav, a link to /home/p/c.sav, exists. Replace it? (y/n)"},
      {Kind::CHANGED_SINCE_LOADED, "", "b.sav has changed since it was loaded. Replace it? (y/n)"},
      {Kind::CHANGED_SINCE_SAVED, "", "b.sav has changed since it was saved. Replace it? (y/n)"},
  };
  for (const Case& test : cases) {
    CityKeeper::Question question;
    question.kind = test.kind;
    question.link_target = test.link_target;
    const CityView::Named words = RecoveryView::replace_question("b.sav", question);
    EXPECT_EQ(words.text(), test.question);
    // For a link the name is still the one asked about, not its target, which belongs to the words
    // around it.
    EXPECT_EQ(words.name, "b.sav");
  }
}

}  // namespace
