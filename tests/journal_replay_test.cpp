// A journal replayed through a new session gives back the game that wrote it: the city byte for
// byte as a save writes it, its undo history (every state undo and redo reach), its chart and
// its save mark; a journal cut at any byte gives the game as its last whole record left it; and
// a record that does not fit stops the replay there.

#include "JournalReplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CitySession.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "SaveFile.h"

namespace {

using namespace JournalRecord;

// A game played at random through a session, each action recorded as the full screen records
// it, with the city's text and save mark after each record.
struct Played {
  std::vector<Any> records;
  std::vector<std::string> texts;
  std::vector<bool> unsaved;
};

void note(Played& played, const CitySession& session, Any record) {
  played.records.push_back(std::move(record));
  played.texts.push_back(SaveFile::text(session.city()));
  played.unsaved.push_back(session.has_unsaved_changes());
}

Played play(CitySession& session, std::uint32_t seed, int actions, int grid_size = 10) {
  std::mt19937 random(seed);
  Played played;
  session.found(grid_size);
  note(played, session, Founded{grid_size, JournalReplay::after_of(session.city())});
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(below));
  };
  while (static_cast<int>(played.records.size()) <= actions) {
    const Coordinates at{pick(grid_size), pick(grid_size)};
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {
        const BuildingKind& kind = BuildingKind::ALL[static_cast<std::size_t>(pick(6))];
        if (session.construct_at(kind.type, at)) {
          note(played, session,
               Built{static_cast<std::uint8_t>(kind.type), at,
                     JournalReplay::after_of(session.city())});
        }
        break;
      }
      case 3:
        if (session.demolish_at(at)) {
          note(played, session, Demolished{at, JournalReplay::after_of(session.city())});
        }
        break;
      case 4:
      case 5:
        (void)session.next_turn();
        note(played, session, Turned{JournalReplay::after_of(session.city())});
        break;
      case 6:
      case 7:
        if (session.undo()) {
          note(played, session, Undone{JournalReplay::after_of(session.city())});
        }
        break;
      case 8:
        if (session.redo()) {
          note(played, session, Redone{JournalReplay::after_of(session.city())});
        }
        break;
      default:
        session.saved();
        note(played, session, Saved{{"c.sav", "/saves/c.sav", {}, 0}});
        break;
    }
  }
  return played;
}

// Both sessions stand at the same city, and reach the same cities by every undo and redo.
void expect_same_game(CitySession& replayed, CitySession& original) {
  ASSERT_TRUE(replayed.has_city());
  const auto same_now = [&] {
    ASSERT_EQ(SaveFile::text(replayed.city()), SaveFile::text(original.city()));
    ASSERT_EQ(replayed.has_unsaved_changes(), original.has_unsaved_changes());
    ASSERT_EQ(replayed.undo_count(), original.undo_count());
    ASSERT_EQ(replayed.redo_count(), original.redo_count());
    ASSERT_EQ(replayed.turns().size(), original.turns().size());
    for (std::size_t i = 0; i < original.turns().size(); ++i) {
      ASSERT_EQ(replayed.turns()[i].turn, original.turns()[i].turn);
      ASSERT_EQ(replayed.turns()[i].population, original.turns()[i].population);
      ASSERT_EQ(replayed.turns()[i].budget, original.turns()[i].budget);
      ASSERT_EQ(replayed.turns()[i].revenue, original.turns()[i].revenue);
    }
  };
  same_now();
  const std::size_t redos = original.redo_count();
  while (original.undo()) {
    ASSERT_TRUE(replayed.undo());
    same_now();
  }
  EXPECT_FALSE(replayed.undo());
  while (original.redo()) {
    ASSERT_TRUE(replayed.redo());
    same_now();
  }
  for (std::size_t i = 0; i < redos; ++i) {
    ASSERT_TRUE(original.undo() && replayed.undo());
  }
  same_now();
}

TEST(JournalReplayTest, GivesBackTheCityItsHistoryChartAndMark) {
  struct Case {
    std::uint32_t seed;
    int actions;
    int grid_size;
  };
  // Long enough games that the history drops its oldest actions, as it does in play.
  const Case cases[] = {{1, 60, 10}, {2, 400, 10}, {3, 1500, 12}, {4, 300, 20}};
  for (const Case& game : cases) {
    SCOPED_TRACE("seed " + std::to_string(game.seed));
    CitySession original;
    const Played played = play(original, game.seed, game.actions, game.grid_size);
    CitySession replayed;
    JournalReplay replay(replayed);
    for (const Any& record : played.records) {
      ASSERT_TRUE(replay.apply(record)) << *replay.stopped();
    }
    EXPECT_EQ(replay.records(), played.records.size());
    expect_same_game(replayed, original);
  }
}

// Cut at every byte, the journal replays to the last whole record: the city is the one the game
// had after it, and its save mark too.
TEST(JournalReplayTest, ACutJournalReplaysToItsLastWholeRecord) {
  CitySession original;
  const Played played = play(original, 5, 40);
  JournalFormat::Encoder encoder(1);
  std::string journal = encoder.preamble();
  std::vector<std::size_t> ends;
  for (const Any& record : played.records) {
    encoder.frame(encode(record), journal);
    ends.push_back(journal.size());
  }
  // Each count of whole records is replayed once; every cut is decoded, and must give the
  // records of its count, the very ones written.
  std::vector<bool> replayed_whole(ends.size() + 1, false);
  std::size_t whole = 0;
  for (std::size_t cut = JournalFormat::PREAMBLE_SIZE; cut <= journal.size(); ++cut) {
    while (whole < ends.size() && ends[whole] <= cut) {
      ++whole;
    }
    std::vector<Any> records;
    JournalFormat::Decoder decoder(std::string_view(journal).substr(0, cut));
    while (const std::optional<std::string_view> bytes = decoder.next()) {
      const std::optional<Any> record = decode(*bytes);
      ASSERT_TRUE(record) << "cut at " << cut;
      records.push_back(*record);
    }
    ASSERT_EQ(records.size(), whole) << "cut at " << cut;
    for (std::size_t i = 0; i < whole; ++i) {
      ASSERT_TRUE(records[i] == played.records[i]) << "cut at " << cut;
    }
    if (replayed_whole[whole]) {
      continue;
    }
    replayed_whole[whole] = true;
    CitySession replayed;
    JournalReplay replay(replayed);
    for (const Any& record : records) {
      ASSERT_TRUE(replay.apply(record)) << "cut at " << cut << ": " << *replay.stopped();
    }
    if (whole == 0) {
      EXPECT_FALSE(replayed.has_city());
      continue;
    }
    ASSERT_EQ(SaveFile::text(replayed.city()), played.texts[whole - 1]) << "cut at " << cut;
    EXPECT_EQ(replayed.has_unsaved_changes(), played.unsaved[whole - 1]) << "cut at " << cut;
  }
}

// Each record that cannot be what it says stops the replay with its reason: the game stays as
// the records before it left it, and no later record is played.
TEST(JournalReplayTest, StopsWhereARecordDoesNotFit) {
  const After founded{1, 150, 0};
  const After after_house{1, 100, 0};
  struct Case {
    const char* what;
    std::vector<Any> records;
    std::string reason;
    // The records that fitted, and the budget they leave (0: no city).
    std::size_t fitted;
    int budget;
  };
  const Case cases[] = {
      {"an action before any city", {Turned{{2, 150, 0}}}, "an action before the city began", 0, 0},
      {"a city too large", {Founded{1001, founded}}, "a new city of 1001 cells a side", 0, 0},
      {"a text that does not load",
       {Loaded{"10\n150\n", {}, true, {}, founded}},
       "the city it began with does not load: the turn is missing",
       0,
       0},
      {"a build on a building",
       {Founded{10, founded}, Built{5, {2, 2}, after_house}, Built{1, {2, 2}, {1, 50, 0}}},
       "the build at (2,2) is refused",
       2,
       100},
      {"a kind that does not exist",
       {Founded{10, founded}, Built{9, {2, 2}, after_house}},
       "the build at (2,2) is refused",
       1,
       150},
      {"a build outside the city",
       {Founded{10, founded}, Built{5, {10, 2}, after_house}},
       "the build at (10,2) is refused",
       1,
       150},
      {"a demolition of nothing",
       {Founded{10, founded}, Demolished{{3, 3}, founded}},
       "the demolition at (3,3) is refused",
       1,
       150},
      {"an undo of nothing", {Founded{10, founded}, Undone{founded}}, "nothing to undo", 1, 150},
      {"a redo of nothing",
       {Founded{10, founded}, Built{5, {2, 2}, after_house}, Redone{after_house}},
       "nothing to redo",
       2,
       100},
      {"figures of other rules",
       {Founded{10, founded}, Built{5, {2, 2}, {1, 90, 0}}, Turned{{2, 90, 0}}},
       "the city after a build is not the one the journal gives",
       1,
       100},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    CitySession session;
    JournalReplay replay(session);
    std::size_t fitted = 0;
    for (const Any& record : test.records) {
      fitted += replay.apply(record) ? 1 : 0;
    }
    ASSERT_TRUE(replay.stopped().has_value());
    EXPECT_EQ(*replay.stopped(), test.reason);
    EXPECT_EQ(fitted, test.fitted);
    EXPECT_EQ(replay.records(), test.fitted);
    ASSERT_EQ(session.has_city(), test.budget != 0);
    if (test.budget != 0) {
      EXPECT_EQ(session.city().get_budget(), test.budget);
    }
    EXPECT_FALSE(replay.apply(Turned{{2, 150, 0}}));
  }
}

// What the replay tells of the game: the file last loaded or saved, the actions since, and the
// emergency saves.
TEST(JournalReplayTest, TellsTheFileAndTheActionsSinceItsSave) {
  const FileState loaded_from{"a.sav", "/saves/a.sav", {1, 2, 3, 4, 5}, 6};
  const FileState saved_to{"b.sav", "/saves/b.sav", {1, 9, 3, 4, 5}, 7};
  const FileState rescued{"b.sav.save", "/saves/b.sav.save", {1, 10, 3, 4, 5}, 8};
  // The figures after each action, as a game of the same actions has them.
  City city(10);
  const After loaded = JournalReplay::after_of(city);
  ASSERT_TRUE(city.construct_at(Building::HOUSE, {1, 1}));
  const After built = JournalReplay::after_of(city);
  city.move_to_next_turn();
  const After turned = JournalReplay::after_of(city);
  city.move_to_next_turn();
  const After turned_again = JournalReplay::after_of(city);
  const std::vector<Any> records = {
      Game{{77, 88, "boot"}, 99},
      Loaded{SaveFile::text(City(10)), loaded_from, true, {}, loaded},
      Built{Building::HOUSE, {1, 1}, built},
      Saved{saved_to},
      Turned{turned},
      Turned{turned_again},
      Rescued{rescued},
  };
  CitySession session;
  JournalReplay replay(session);
  for (const Any& record : records) {
    ASSERT_TRUE(replay.apply(record)) << *replay.stopped();
  }
  ASSERT_TRUE(replay.game().has_value());
  EXPECT_EQ(replay.game()->process.pid, 77);
  EXPECT_EQ(replay.file(), saved_to);
  EXPECT_TRUE(replay.last_file_was_a_save());
  EXPECT_EQ(replay.actions(), 3u);
  EXPECT_EQ(replay.actions_after_save(), 2u);
  ASSERT_EQ(replay.rescued().size(), 1u);
  EXPECT_EQ(replay.rescued()[0], rescued);
  EXPECT_TRUE(session.has_unsaved_changes());
}

}  // namespace
