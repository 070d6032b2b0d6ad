#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CityJournal.h"
#include "CitySession.h"
#include "FileStamp.h"
#include "JournalRecord.h"
#include "Recovery.h"
#include "Result.h"
#include "StateFolder.h"

// The full screen's keeping of its city beyond the city itself: the game's journal in the
// player's state folder, the story kept beside each save, the games to give back at the start,
// and what the game knows of the file it loaded or last saved, so that a save never replaces a
// file it did not read. Everything the full screen does on disk goes through it, and it tells
// the screen what came of it; the words are the screen's.
//
// A game without a state folder (the tests' and benchmarks' own, or one whose folder cannot be
// used) keeps no journal and no story, and plays as well.
class CityKeeper {
 public:
  // Where journals are kept, and the game that writes them.
  struct Keeping {
    std::optional<StateFolder> folder;
    // The folder's path, and why it cannot be used, for a game that has none.
    std::string folder_path;
    std::optional<std::string> folder_failure;
    JournalRecord::Game game;
  };
  // No journal at all.
  static Keeping nowhere();
  // The player's state folder, as the environment names it, for this process.
  static Keeping from_environment();
  // The folder at `path`, for this process.
  static Keeping in_folder(const std::string& path);

  explicit CityKeeper(Keeping keeping);
  CityKeeper(const CityKeeper&) = delete;
  CityKeeper& operator=(const CityKeeper&) = delete;

  // When the game started, in seconds since 1970.
  std::int64_t started() const { return game_.started; }

  // ----- At the start
  // The games that ended before their city was saved, the most recent first, and those still
  // running. Read once; a journal that holds nothing to give back is removed.
  const std::vector<Recovery::Entry>& offers() const { return offers_; }
  const std::vector<Recovery::Entry>& running() const { return running_; }

  // Plays the game of the offer again in the session: its city, history, chart and save mark as
  // they were. Its journal goes on as this game's. Fails, with the session as it was, where
  // nothing in it could be replayed.
  struct Recovered {
    std::size_t actions = 0;
    std::size_t actions_after_save = 0;
    // Why the replay stopped before the journal's last record, if it did.
    std::optional<std::string> stopped;
  };
  Result<Recovered> recover(const Recovery::Entry& offer, CitySession& session);
  // Removes the offer's journal, and the files it was saved to in an emergency that are still
  // as they were written.
  void discard(const Recovery::Entry& offer);

  // ----- A city begins
  // A new city of this size in the session, and its journal.
  void found(int grid_size, CitySession& session);
  // The city saved in the file, in the session, with its story where the file is still the one
  // the story was last saved to. The session is left as it was when the file cannot be loaded.
  struct Load {
    enum class Story { NONE, CONTINUED, STALE, UNREPLAYED } story = Story::NONE;
    // Why a story that matched could not be replayed.
    std::string reason;
    // Another game that is playing the same file.
    std::optional<Recovery::Entry> playing;
  };
  Result<Load> load(const std::string& name, CitySession& session);

  // ----- Each action, once it is done
  void built(const CitySession& session, Building::Type type, const Coordinates& at);
  void demolished(const CitySession& session, const Coordinates& at);
  void turned(const CitySession& session);
  void undone(const CitySession& session);
  void redone(const CitySession& session);

  // ----- Saving
  // What must be asked before the city is saved to `name`, where anything: another file than
  // the city's own ("exists"), or the city's own file (or another by its name) that changed
  // since it was loaded or saved. `link_target` names the file a link of that name leads to.
  struct Question {
    enum class Kind { EXISTS, CHANGED_SINCE_LOADED, CHANGED_SINCE_SAVED } kind = Kind::EXISTS;
    std::string link_target;
    FileStamp found;
    bool operator==(const Question&) const = default;
  };
  std::optional<Question> question_for(const std::string& name) const;
  // Saves the city, marks it saved, and keeps its story.
  Result<void> save(const std::string& name, CitySession& session);
  // The city was written to `path` in an emergency, as the game ends: noted in the journal.
  void rescued(const std::string& path);

  // ----- The end
  // The game ends with nothing left to recover: its journal goes.
  void finish();

  // The first failure of the journal or of a story, once: the screen says it once.
  std::optional<std::string> unsaid_failure();
  // Makes the journal durable when that is due: before the game waits for a key (no key
  // waiting), and at least once a second under a stream of keys.
  void sync_if_due(bool keys_waiting);
  bool has_unsynced() const { return journal_ && journal_->has_unsynced(); }

  // The file the city was loaded from or last saved to, as the game found or left it.
  const std::optional<JournalRecord::FileState>& file() const { return file_; }

  // The longest that a record waits for its flush under a stream of keys.
  static constexpr std::chrono::milliseconds LONGEST_UNSYNCED{1000};
  // A story is told again from the oldest state undo reaches, at a save, once it holds more
  // actions than twice the steps the history keeps and this many more: so a story never grows
  // past what its history can use, and a load replays no more than that.
  static constexpr std::size_t STORY_SLACK = 200;

 private:
  void read_offers();
  // The journal begins with these records; a failure is kept to be said.
  void begin(const std::vector<JournalRecord::Any>& records);
  void begin_with(JournalRecord::Any record);
  void note(const JournalRecord::Any& record);
  void fail(const Failure& failure);
  // Tells the story again from the oldest state undo reaches, where it has grown long: the
  // journal begins again with it.
  void retell_if_long(CitySession& session);
  // The games still running that play the file whose real path this is.
  std::optional<Recovery::Entry> playing(const std::string& real_path) const;

  std::optional<StateFolder> folder_;
  std::optional<CityJournal> journal_;
  JournalRecord::Game game_;
  std::vector<Recovery::Entry> offers_;
  std::vector<Recovery::Entry> running_;
  std::optional<JournalRecord::FileState> file_;
  bool file_saved_ = false;
  std::optional<std::string> failure_;
  bool failure_said_ = false;
  std::optional<std::chrono::steady_clock::time_point> unsynced_since_;
};
