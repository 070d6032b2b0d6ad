// What the full screen keeps of its city beyond the city: the journal of the game, the games
// given back at the next start, the stories kept beside saves, and the questions a save asks
// before it replaces a file the game did not read.

#include "CityKeeper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CitySession.h"
#include "FileText.h"
#include "SaveFile.h"
#include "SmallCity.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Question = CityKeeper::Question;

// A game whose process has ended: a child, waited for.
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

  // A keeper of the state folder for a game that has ended by the time the next one starts.
  CityKeeper::Keeping keeping(bool ended = true) const {
    CityKeeper::Keeping keeping = CityKeeper::in_folder(state);
    if (ended) {
      keeping.game = ended_game();
    }
    return keeping;
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  std::set<std::string> journals() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(state)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".journal")) {
        found.insert(name);
      }
    }
    return found;
  }
};

// A few actions of each kind, recorded as the screen records them.
void play_some(CityKeeper& keeper, CitySession& session) {
  ASSERT_TRUE(session.construct_at(Building::HOUSE, {2, 5}));
  keeper.built(session, Building::HOUSE, {2, 5});
  ASSERT_TRUE(session.construct_at(Building::SILVER_MINE, {3, 5}));
  keeper.built(session, Building::SILVER_MINE, {3, 5});
  for (int turn = 0; turn < 3; ++turn) {
    (void)session.next_turn();
    keeper.turned(session);
  }
  ASSERT_TRUE(session.undo());
  keeper.undone(session);
  ASSERT_TRUE(session.redo());
  keeper.redone(session);
  ASSERT_TRUE(session.demolish_at({3, 5}));
  keeper.demolished(session, {3, 5});
}

void expect_same_game(const CitySession& a, const CitySession& b) {
  EXPECT_EQ(SaveFile::text(a.city()), SaveFile::text(b.city()));
  EXPECT_EQ(a.undo_count(), b.undo_count());
  EXPECT_EQ(a.redo_count(), b.redo_count());
  EXPECT_EQ(a.turns().size(), b.turns().size());
  EXPECT_EQ(a.has_unsaved_changes(), b.has_unsaved_changes());
}

// A game that ends unsaved is offered at the next start, and recovered as it stood; its
// journal goes on in the new game's, and a game that quits with nothing unsaved leaves none.
TEST(CityKeeperTest, AGameThatEndedUnsavedIsRecoveredAsItStood) {
  Place place;
  CitySession original;
  {
    CityKeeper keeper(place.keeping());
    EXPECT_TRUE(keeper.offers().empty());
    keeper.found(10, original);
    play_some(keeper, original);
    keeper.sync_if_due(false);
    EXPECT_EQ(place.journals().size(), 1u);
    EXPECT_FALSE(keeper.unsaid_failure());
  }  // killed: nothing more is written
  const std::set<std::string> left = place.journals();
  ASSERT_EQ(left.size(), 1u);

  CityKeeper next(place.keeping(false));
  ASSERT_EQ(next.offers().size(), 1u);
  const Recovery::Entry offer = next.offers().front();
  EXPECT_EQ(offer.turn, original.city().get_turn());
  EXPECT_EQ(offer.actions_after_save, 8u);
  EXPECT_EQ(offer.file.name, "");
  CitySession recovered;
  const Result<CityKeeper::Recovered> done = next.recover(offer, recovered);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value().actions, 8u);
  EXPECT_FALSE(done.value().stopped);
  expect_same_game(recovered, original);
  // The old journal is gone, the new one holds it all.
  const std::set<std::string> now = place.journals();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(*now.begin(), *left.begin());
  ASSERT_TRUE(recovered.construct_at(Building::CLINIC, {0, 0}));
  next.built(recovered, Building::CLINIC, {0, 0});
  next.finish();
  EXPECT_TRUE(place.journals().empty());
}

TEST(CityKeeperTest, ADiscardedGameTakesItsEmergencySaveWithIt) {
  Place place;
  for (const bool changed_since : {false, true}) {
    CitySession session;
    const std::string rescue = place.file("city.save");
    {
      CityKeeper keeper(place.keeping());
      keeper.found(10, session);
      play_some(keeper, session);
      ASSERT_TRUE(SaveFile::save_new(session.city(), rescue));
      keeper.rescued(rescue);
    }
    if (changed_since) {
      write_file(rescue, "another city\n");
    }
    CityKeeper next(place.keeping(false));
    ASSERT_EQ(next.offers().size(), 1u);
    ASSERT_EQ(next.offers().front().rescued.size(), 1u);
    next.discard(next.offers().front());
    EXPECT_TRUE(place.journals().empty());
    EXPECT_EQ(fs::exists(rescue), changed_since) << "only a file still as written goes";
    fs::remove(rescue);
  }
}

// A save keeps the story: the file loaded again goes on with the chart and the undo history as
// they were; a file whose text changed since (the console saved it) begins a fresh story.
TEST(CityKeeperTest, ALoadedFileGoesOnWithItsStory) {
  Place place;
  CitySession original;
  const std::string file = place.file("a.sav");
  {
    CityKeeper keeper(place.keeping());
    keeper.found(10, original);
    play_some(keeper, original);
    ASSERT_TRUE(keeper.save(file, original));
    EXPECT_FALSE(original.has_unsaved_changes());
    keeper.finish();
  }
  EXPECT_TRUE(place.journals().empty());
  {
    CityKeeper keeper(place.keeping());
    CitySession loaded;
    const Result<CityKeeper::Load> load = keeper.load(file, loaded);
    ASSERT_TRUE(load) << load.error();
    EXPECT_EQ(load.value().story, CityKeeper::Load::Story::CONTINUED);
    expect_same_game(loaded, original);
    ASSERT_TRUE(loaded.undo());
    ASSERT_TRUE(original.undo());
    EXPECT_EQ(SaveFile::text(loaded.city()), SaveFile::text(original.city()));
    keeper.finish();
  }
  // Saved by another program: the same city one turn on.
  original.redo();
  (void)original.next_turn();
  ASSERT_TRUE(SaveFile::save(original.city(), file));
  CityKeeper keeper(place.keeping());
  CitySession loaded;
  const Result<CityKeeper::Load> load = keeper.load(file, loaded);
  ASSERT_TRUE(load) << load.error();
  EXPECT_EQ(load.value().story, CityKeeper::Load::Story::STALE);
  EXPECT_EQ(loaded.turns().size(), 1u);
  EXPECT_FALSE(loaded.can_undo());
  EXPECT_EQ(SaveFile::text(loaded.city()), SaveFile::text(original.city()));
}

// A story longer than its history can use is told again from the oldest state undo reaches:
// the file loaded later goes on with the same chart and every state of the same history, and
// replays no more than the history holds.
TEST(CityKeeperTest, ALongStoryIsToldAgainFromWhereUndoReaches) {
  Place place;
  const std::string file = place.file("long.sav");
  ASSERT_TRUE(SaveFile::save(*SmallCity::make(10, {}, 1000000000), file));
  // A history of the fewest steps, so that a short game outgrows it.
  const CityHistory::Limits limits{CityHistory::MIN_ACTIONS, std::size_t{48} << 20};
  CitySession original(limits);
  {
    CityKeeper keeper(place.keeping());
    ASSERT_TRUE(keeper.load(file, original));
    std::mt19937 random(5);
    for (int action = 0; action < 1000; ++action) {
      const Coordinates at{static_cast<int>(random() % 10), static_cast<int>(random() % 10)};
      switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
          const Building::Type type = BuildingKind::ALL[random() % 6].type;
          if (original.construct_at(type, at)) {
            keeper.built(original, type, at);
          }
          break;
        }
        case 3:
        case 4:
          if (original.demolish_at(at)) {
            keeper.demolished(original, at);
          }
          break;
        case 5:
          if (original.undo()) {
            keeper.undone(original);
          }
          break;
        default:
          (void)original.next_turn();
          keeper.turned(original);
          break;
      }
    }
    ASSERT_TRUE(original.undo());
    keeper.undone(original);
    ASSERT_TRUE(keeper.save(file, original));
    EXPECT_FALSE(keeper.unsaid_failure());
    keeper.finish();
  }
  const std::size_t kept = original.undo_count() + original.redo_count();
  const Result<std::vector<JournalRecord::Any>> story = Recovery::records_of(
      StateFolder::open(place.state).value(), CityJournal::story_name(FileText::real_path(file)));
  ASSERT_TRUE(story);
  std::size_t actions = 0;
  for (const JournalRecord::Any& record : story.value()) {
    actions += JournalRecord::is_action(record) ? 1 : 0;
  }
  EXPECT_LE(actions, 2 * kept + CityKeeper::STORY_SLACK);
  EXPECT_EQ(actions, kept + original.redo_count()) << "each step, and each undo of the redos";

  CityKeeper keeper(place.keeping());
  CitySession loaded(limits);
  const Result<CityKeeper::Load> load = keeper.load(file, loaded);
  ASSERT_TRUE(load) << load.error();
  EXPECT_EQ(load.value().story, CityKeeper::Load::Story::CONTINUED);
  expect_same_game(loaded, original);
  ASSERT_GT(original.turns().size(), 100u);
  for (std::size_t i = 0; i < original.turns().size(); ++i) {
    ASSERT_EQ(loaded.turns()[i].budget, original.turns()[i].budget) << i;
    ASSERT_EQ(loaded.turns()[i].revenue, original.turns()[i].revenue) << i;
  }
  while (original.undo()) {
    ASSERT_TRUE(loaded.undo());
    ASSERT_EQ(SaveFile::text(loaded.city()), SaveFile::text(original.city()));
  }
  EXPECT_FALSE(loaded.can_undo());
}

TEST(CityKeeperTest, AsksBeforeASaveReplacesWhatItDidNotRead) {
  Place place;
  const std::string own = place.file("own.sav");
  const std::string other = place.file("other.sav");
  const std::string link = place.file("link.sav");
  ASSERT_TRUE(SaveFile::save(City(10), own));
  ASSERT_TRUE(SaveFile::save(City(12), other));
  fs::create_symlink("other.sav", link);

  CityKeeper keeper(CityKeeper::nowhere());
  CitySession session;
  // A new city: every file is another's.
  keeper.found(10, session);
  EXPECT_FALSE(keeper.question_for(place.file("free.sav")));
  ASSERT_TRUE(keeper.question_for(own));
  EXPECT_EQ(keeper.question_for(own)->kind, Question::Kind::EXISTS);
  EXPECT_EQ(keeper.question_for(own)->link_target, "");
  EXPECT_EQ(keeper.question_for(link)->link_target, fs::canonical(other).string());

  // Loaded: its own file asks nothing while it is as loaded, or only touched.
  ASSERT_TRUE(keeper.load(own, session));
  EXPECT_FALSE(keeper.question_for(own));
  ASSERT_EQ(::utimensat(AT_FDCWD, own.c_str(), nullptr, 0), 0);
  EXPECT_FALSE(keeper.question_for(own));
  // Written again by another program with another city: changed since it was loaded.
  ASSERT_TRUE(SaveFile::save(City(14), own));
  ASSERT_TRUE(keeper.question_for(own));
  EXPECT_EQ(keeper.question_for(own)->kind, Question::Kind::CHANGED_SINCE_LOADED);
  // Saved by the game, then changed in place: changed since it was saved.
  ASSERT_TRUE(keeper.save(own, session));
  EXPECT_FALSE(keeper.question_for(own));
  write_file(own, "10\n150\n1\n");
  ASSERT_TRUE(keeper.question_for(own));
  EXPECT_EQ(keeper.question_for(own)->kind, Question::Kind::CHANGED_SINCE_SAVED);
  // Another file with the city's own text in its place asks nothing: nothing would be lost.
  ASSERT_TRUE(keeper.save(own, session));
  fs::remove(own);
  ASSERT_TRUE(SaveFile::save(session.city(), own));
  EXPECT_FALSE(keeper.question_for(own));
  // The city's own name made a link to another file: that file is named.
  fs::remove(own);
  fs::create_symlink("other.sav", own);
  ASSERT_TRUE(keeper.question_for(own));
  EXPECT_EQ(keeper.question_for(own)->kind, Question::Kind::EXISTS);
  EXPECT_EQ(keeper.question_for(own)->link_target, fs::canonical(other).string());
}

// Which names ask, once the city is loaded from its file: none of the names of its own file (a
// path with "./", a link, a second hard link), a new name or one the save refuses; another file.
TEST(CityKeeperTest, AsksOnlyOfAnotherFileThanTheCitysOwn) {
  Place place;
  ASSERT_TRUE(SaveFile::save(City(10), place.file("city.sav")));
  ASSERT_TRUE(SaveFile::save(City(10), place.file("other.sav")));
  fs::create_symlink("city.sav", place.file("link.sav"));
  fs::create_hard_link(place.file("city.sav"), place.file("hard.sav"));
  fs::create_directory(place.file("folder"));
  CityKeeper keeper(CityKeeper::nowhere());
  CitySession session;
  ASSERT_TRUE(keeper.load(place.file("city.sav"), session));
  for (const char* name : {"city.sav", "./city.sav", "link.sav", "hard.sav", "folder/../city.sav",
                           "new.sav", "folder", "none/city.sav"}) {
    EXPECT_FALSE(keeper.question_for(place.file(name))) << name;
  }
  const std::optional<Question> other = keeper.question_for(place.file("other.sav"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->kind, Question::Kind::EXISTS);
}

// A journal that cannot be kept says so once, and the game plays on.
TEST(CityKeeperTest, AJournalThatCannotBeKeptSaysSoOnce) {
  Place place;
  write_file(place.state, "not a folder");
  CityKeeper keeper(place.keeping(false));
  CitySession session;
  keeper.found(10, session);
  play_some(keeper, session);
  const std::optional<std::string> failure = keeper.unsaid_failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, place.state + ": it is not a folder");
  EXPECT_FALSE(keeper.unsaid_failure());
  EXPECT_TRUE(keeper.save(place.file("a.sav"), session));
  EXPECT_FALSE(keeper.unsaid_failure());
}

// What a killed game left half-written goes at the next start, once it is surely no one's.
TEST(CityKeeperTest, ClearsWhatAKilledGameLeftHalfWritten) {
  Place place;
  { CityKeeper first(place.keeping()); }
  const fs::path old_story = fs::path(place.state) / "city-save-AbCdEf.tmp";
  const fs::path new_story = fs::path(place.state) / "city-save-GhIjKl.tmp";
  write_file(old_story, "half a story");
  write_file(new_story, "half a story");
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old_story.c_str(), long_ago, 0), 0);
  CityKeeper next(place.keeping(false));
  EXPECT_FALSE(fs::exists(old_story));
  EXPECT_TRUE(fs::exists(new_story));
}

// Records wait for their flush under a stream of keys, for a second at most, and are flushed
// before the game waits for a key.
TEST(CityKeeperTest, FlushesBeforeWaitingAndAtLeastOnceASecond) {
  Place place;
  CityKeeper keeper(place.keeping(false));
  CitySession session;
  keeper.found(10, session);
  EXPECT_TRUE(keeper.has_unsynced());
  keeper.sync_if_due(false);
  EXPECT_FALSE(keeper.has_unsynced());
  ASSERT_TRUE(session.construct_at(Building::HOUSE, {1, 1}));
  keeper.built(session, Building::HOUSE, {1, 1});
  keeper.sync_if_due(true);
  EXPECT_TRUE(keeper.has_unsynced()) << "a stream of keys waits for its second";
  keeper.sync_if_due(false);
  EXPECT_FALSE(keeper.has_unsynced());
  keeper.finish();
}

}  // namespace
