// One game's journal in the state folder, the stories kept beside its saves, and the list of
// what a new game can give back.

#include "CityJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Checksum.h"
#include "JournalFormat.h"
#include "Recovery.h"
#include "TempDir.h"

namespace {

using namespace JournalRecord;
namespace fs = std::filesystem;

// The test process itself, which is alive while the tests run, so a journal carrying it belongs to
// a running game. The second field is fixed, so that two calls compare equal when records are
// checked.
Game this_game() {
  return {ProcessIdentity::of_self().value(), 1700000000};
}

// A process that has ended: a child, waited for.
Game ended_game() {
  const pid_t child = ::fork();
  // _exit leaves the child without running exit handlers or flushing output buffers copied from
  // the test process.
  if (child == 0) {
    ::_exit(0);
  }
  // Read before waitpid: until it is waited for, an ended child keeps its pid, so the number
  // cannot pass to another process.
  const Result<ProcessIdentity> identity = ProcessIdentity::of(child);
  ::waitpid(child, nullptr, 0);
  Game game{identity ? identity.value() : ProcessIdentity{child, 1, "boot"}, 1700000000};
  return game;
}

// A state folder inside a temporary one. The order of the members matters: folder is opened from
// dir's path, so dir must be declared first.
struct Folder {
  TempDir dir;
  StateFolder folder = StateFolder::open((dir.path() / "state").string()).value();

  // A set, because a directory is listed in no particular order.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }
  // Reads the file itself and not the journal object, so it sees what another process would.
  std::vector<Any> records_of(const std::string& name) const {
    return Recovery::records_of(folder, name).value();
  }
};

// In these three records the last braces begin with the turn: 1, 1, then 2 once TURNED is
// recorded.
const Founded FOUNDED{10, {1, 150, 0}};
const Built BUILT{5, {2, 2}, {1, 100, 0}};
const Turned TURNED{{2, 100, 1}};

// Only the path and the checksum vary; the name stays "a.sav" whatever the path.
FileState file_at(const std::string& real_path, std::uint64_t checksum) {
  return {"a.sav", real_path, {1, 2, 3, 4, 5}, checksum};
}

TEST(CityJournalTest, KeysNameTheFileAndTellPathsApart) {
  const std::string key = CityJournal::key_of("/home/p/a.sav");
  EXPECT_TRUE(key.starts_with("a.sav-")) << key;
  // Five characters of "a.sav", the dash, then 16 that depend on the whole path: 22 in all.
  EXPECT_EQ(key.size(), 6u + 16u);
  EXPECT_NE(key, CityJournal::key_of("/home/q/a.sav"));
  // Replacement goes byte by byte: the space gives one underscore, then "*", "?" and the two bytes
  // of the accented letter give four more.
  EXPECT_TRUE(CityJournal::key_of("/c/my city*?\xC3\xA9.sav").starts_with("my_city____.sav-"));
  // The readable part is cut to 40 characters, so 300 give 40 + 1 + 16 = 57.
  EXPECT_EQ(CityJournal::key_of("/c/" + std::string(300, 'x')).size(), 40u + 1u + 16u);
  EXPECT_EQ(CityJournal::story_name("/home/p/a.sav"), key + ".story");
}

// A journal holds the game and every record from the city's beginning on, each as it comes.
TEST(CityJournalTest, HoldsEveryRecordAsItComes) {
  Folder state;
  CityJournal journal(state.folder, this_game());
  ASSERT_TRUE(journal.begin(std::vector<Any>{FOUNDED}));
  const std::string name = journal.name();
  EXPECT_TRUE(name.starts_with("new-city.")) << name;
  EXPECT_TRUE(name.ends_with(".journal")) << name;
  EXPECT_EQ(state.names(), std::set<std::string>{name});
  struct stat status {};
  ASSERT_EQ(::stat(state.folder.path_of(name).c_str(), &status), 0);
  // The mask drops the file type and keeps every permission bit: the owner alone may read and
  // write.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_TRUE(journal.record(BUILT));
  // Read back at once: what a killed game leaves.
  EXPECT_EQ(state.records_of(name), (std::vector<Any>{this_game(), FOUNDED, BUILT}));
  ASSERT_TRUE(journal.record(TURNED));
  // Unsynced records can already be read back from the file; what they still wait for is the
  // flush.
  EXPECT_TRUE(journal.has_unsynced());
  ASSERT_TRUE(journal.sync());
  EXPECT_FALSE(journal.has_unsynced());
  EXPECT_EQ(state.records_of(name), (std::vector<Any>{this_game(), FOUNDED, BUILT, TURNED}));
  journal.remove();
  EXPECT_TRUE(state.names().empty());
}

// A save keeps the story under the file's name, and the journal takes that name too; the
// story is the city's own from its beginning to the save, and only a file of that very text
// continues it.
TEST(CityJournalTest, ASaveKeepsTheStoryUnderTheFilesName) {
  Folder state;
  CityJournal journal(state.folder, this_game());
  ASSERT_TRUE(journal.begin(std::vector<Any>{FOUNDED}));
  ASSERT_TRUE(journal.record(BUILT));
  const FileState saved = file_at("/saves/a.sav", 42);
  ASSERT_TRUE(journal.saved(saved));
  const std::string key = CityJournal::key_of("/saves/a.sav");
  // The name is asked for again because saved() renames the journal; the set below shows that the
  // "new-city." one is gone.
  EXPECT_TRUE(journal.name().starts_with(key + ".")) << journal.name();
  EXPECT_EQ(state.names(), (std::set<std::string>{journal.name(), key + ".story"}));

  const CityJournal::Story story = CityJournal::story_of(state.folder, "/saves/a.sav", 42);
  EXPECT_EQ(story.kind, CityJournal::Story::Kind::MATCHES);
  // The story leaves out the Game record, so it can go straight to begin(), which puts the new
  // game's own first.
  EXPECT_EQ(story.records, (std::vector<Any>{FOUNDED, BUILT, Saved{saved}}));
  EXPECT_EQ(CityJournal::story_of(state.folder, "/saves/a.sav", 43).kind,
            CityJournal::Story::Kind::STALE);
  EXPECT_EQ(CityJournal::story_of(state.folder, "/saves/b.sav", 42).kind,
            CityJournal::Story::Kind::NONE);

  // The game goes on from its story, in a journal of its own.
  ASSERT_TRUE(journal.record(TURNED));
  // Same process and same file as the first journal, which still exists, so the key and the game
  // alone cannot make the name unique.
  CityJournal second(state.folder, this_game());
  ASSERT_TRUE(second.begin(story.records));
  EXPECT_NE(second.name(), journal.name());
  EXPECT_TRUE(second.name().starts_with(key + ".")) << second.name();
  EXPECT_EQ(state.records_of(second.name()),
            (std::vector<Any>{this_game(), FOUNDED, BUILT, Saved{saved}}));

  // A story cut or damaged is a story of another text.
  const std::string story_path = state.folder.path_of(key + ".story");
  std::string bytes = read_file(story_path);
  // One byte less is enough: the checksum asked for is still 42, so STALE comes from the damage
  // alone.
  bytes.pop_back();
  write_file(story_path, bytes);
  EXPECT_EQ(CityJournal::story_of(state.folder, "/saves/a.sav", 42).kind,
            CityJournal::Story::Kind::STALE);
}

TEST(CityJournalTest, ListsWhatCanBeRecovered) {
  Folder state;
  const FileState saved = file_at("/saves/a.sav", 42);
  const FileState rescued{"a.sav.save", "/saves/a.sav.save", {1, 3, 3, 4, 5}, 9};
  // Writes a journal frame by frame without CityJournal, so that a test can choose its game, leave
  // out records or add a tail that is no frame.
  const auto write_journal = [&state](const std::string& name, const std::vector<Any>& records,
                                      std::string tail = "") {
    JournalFormat::Encoder encoder(7);
    std::string bytes = encoder.preamble();
    for (const Any& record : records) {
      encoder.frame(encode(record), bytes);
    }
    write_file(state.folder.path_of(name), bytes + tail);
  };
  const Game ended = ended_game();
  write_journal("changed.x.journal", {ended, FOUNDED, BUILT, TURNED});
  write_journal("saved.x.journal", {ended, FOUNDED, BUILT, Saved{saved}});
  write_journal("rescued.x.journal", {ended, FOUNDED, BUILT, Saved{saved}, Rescued{rescued}});
  write_journal("running.x.journal", {this_game(), FOUNDED, BUILT});
  write_journal("cut.x.journal", {ended, Loaded{"text", saved, true, {}, {1, 10, 0}}, TURNED},
                "\x05\x00");
  write_journal("empty.x.journal", {});
  write_file(state.folder.path_of("other.story"), "not a journal");

  const Result<std::vector<Recovery::Entry>> listed = Recovery::list(state.folder);
  ASSERT_TRUE(listed) << listed.error();
  std::map<std::string, Recovery::Entry> by_name;
  for (const Recovery::Entry& entry : listed.value()) {
    // Keyed by name, so the order of the list does not matter. The count is checked before the
    // lookups, since operator[] would add a blank entry for a missing name.
    by_name[entry.journal] = entry;
  }
  ASSERT_EQ(by_name.size(), 6u);

  const Recovery::Entry& changed = by_name["changed.x.journal"];
  EXPECT_TRUE(changed.is_offered());
  EXPECT_FALSE(changed.running);
  EXPECT_EQ(changed.file.name, "");
  EXPECT_EQ(changed.turn, 2);
  // BUILT and TURNED count as actions, FOUNDED does not.
  EXPECT_EQ(changed.actions_after_save, 2u);
  EXPECT_FALSE(changed.damaged);
  EXPECT_GT(changed.when, 0);

  EXPECT_FALSE(by_name["saved.x.journal"].is_offered());
  EXPECT_EQ(by_name["saved.x.journal"].file, saved);
  EXPECT_EQ(by_name["saved.x.journal"].actions_after_save, 0u);

  const Recovery::Entry& with_rescue = by_name["rescued.x.journal"];
  // No action follows the save here; the rescued file alone makes the game worth offering.
  EXPECT_TRUE(with_rescue.is_offered());
  EXPECT_EQ(with_rescue.rescued, std::vector<FileState>{rescued});

  const Recovery::Entry& running = by_name["running.x.journal"];
  EXPECT_TRUE(running.running);
  // It has an action unsaved, but its process still lives, so the game is not up for recovery.
  EXPECT_FALSE(running.is_offered());
  EXPECT_EQ(running.actions_after_save, 1u);

  const Recovery::Entry& cut = by_name["cut.x.journal"];
  // A damaged end does not spoil the whole frames before it: TURNED still gives turn 2 and one
  // action to recover.
  EXPECT_TRUE(cut.damaged);
  EXPECT_TRUE(cut.is_offered());
  EXPECT_EQ(cut.turn, 2);
  EXPECT_EQ(cut.file, saved);

  // A journal with no records is still listed, but has no city to give back.
  EXPECT_FALSE(by_name["empty.x.journal"].is_offered());
  EXPECT_FALSE(by_name["empty.x.journal"].has_city);
}

}  // namespace
