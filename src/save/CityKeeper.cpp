/*
 * Keeps a running game recoverable: actions the session has carried out become journal records,
 * and a load or save ties that journal to a file. Construction sorts the journals left in the
 * folder into offers and running games. Founding, loading or recovering then begins the journal,
 * later actions extend it, and sync_if_due flushes it on a clock started by the oldest waiting
 * record. A journal failure doesn't stop play: the first one is stored and handed out once.
 * Whether an overwrite needs a question rests on file_, which found, load, recover and save keep
 * current.
 */
#include "CityKeeper.h"

#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <new>
#include <span>
#include <utility>

#include "City.h"
#include "FileIdentity.h"
#include "FileText.h"
#include "JournalReplay.h"
#include "ProcessIdentity.h"
#include "SaveFile.h"
#include "TemporaryFile.h"

namespace {

// A journal that began this long ago and holds no record of its game may still be beginning:
// it is left alone until then.
constexpr std::int64_t BEGINNING_SECONDS = 60;

JournalRecord::Game this_game() {
  const Result<ProcessIdentity> self = ProcessIdentity::of_self();
  // Without a readable identity the process is still named by its number, so the game can be
  // recorded either way.
  return {self ? self.value() : ProcessIdentity{::getpid(), 0, {}},
          static_cast<std::int64_t>(::time(nullptr))};
}

JournalRecord::After after_of(const CitySession& session) {
  return JournalReplay::after_of(session.city());
}

// The file as it is now at `name`, from its text as read.
JournalRecord::FileState state_of(const std::string& name, const FileText& text) {
  return {name, FileText::real_path(name), text.stamp, text.checksum};
}

}  // namespace

CityKeeper::Keeping CityKeeper::nowhere() {
  return {std::nullopt, {}, std::nullopt, this_game()};
}

CityKeeper::Keeping CityKeeper::from_environment() {
  const Result<std::string> path = StateFolder::default_path();
  if (!path) {
    // The path stays empty here, as none was found; the error travels in the Keeping and becomes
    // the first failure to be said.
    return {std::nullopt, {}, path.error(), this_game()};
  }
  return in_folder(path.value());
}

CityKeeper::Keeping CityKeeper::in_folder(const std::string& path) {
  Keeping keeping{std::nullopt, path, std::nullopt, this_game()};
  Result<StateFolder> folder = StateFolder::open(path);
  if (folder) {
    keeping.folder.emplace(std::move(folder).value());
  } else {
    keeping.folder_failure = path + ": " + folder.error();
  }
  return keeping;
}

// A folder that could not be opened seeds failure_, so unsaid_failure reports it first. The
// journal is made in the body because it needs both the folder and the game, and without a folder
// it stays empty, which the other methods test before they write.
CityKeeper::CityKeeper(Keeping keeping)
    : folder_(std::move(keeping.folder)),
      game_(std::move(keeping.game)),
      failure_(std::move(keeping.folder_failure)) {
  if (folder_) {
    journal_.emplace(*folder_, game_);
    read_offers();
  }
}

// Sorts each journal one way: offered, running, or finished with. A running game without a city is
// neither listed nor removed, since its process may still write there.
void CityKeeper::read_offers() {
  const Result<std::vector<Recovery::Entry>> entries = Recovery::list(*folder_);
  if (!entries) {
    return;
  }
  const std::int64_t now = ::time(nullptr);
  for (const Recovery::Entry& entry : entries.value()) {
    if (entry.is_offered()) {
      offers_.push_back(entry);
    } else if (entry.running) {
      if (entry.has_city) {
        // A journal that names no game is judged by age alone: at 60 seconds it stays, at 61 it
        // goes.
        running_.push_back(entry);
      }
    } else if (entry.game || now - entry.when > BEGINNING_SECONDS) {
      // A game that ended with its city saved, or a journal that never began: nothing to give
      // back.
      (void)folder_->remove(entry.journal);
    }
  }
  // A story that a killed game was writing when it died.
  const Result<std::vector<std::string>> temporary = folder_->names_ending(TemporaryFile::SUFFIX);
  for (const std::string& name : temporary ? temporary.value() : std::vector<std::string>()) {
    const Result<struct stat> found = folder_->status(name);
    // Both the prefix and the age must match, because a younger temporary file may belong to a
    // game that is writing it at this moment.
    if (name.starts_with(TemporaryFile::PREFIX) && found &&
        now - found.value().st_mtim.tv_sec > BEGINNING_SECONDS) {
      (void)folder_->remove(name);
    }
  }
}

// Gives the first running game found on that file. An empty real path matches nothing, otherwise
// games whose city has no file would seem to share one.
std::optional<Recovery::Entry> CityKeeper::playing(const std::string& real_path) const {
  if (!folder_ || real_path.empty()) {
    return std::nullopt;
  }
  const Result<std::vector<Recovery::Entry>> entries = Recovery::list(*folder_);
  if (entries) {
    for (const Recovery::Entry& entry : entries.value()) {
      // This process has a journal in the same folder, so its own entry is passed over; an entry
      // that names no game counts as another's.
      if (entry.running && entry.has_city && entry.file.real_path == real_path &&
          !(entry.game && entry.game->process == game_.process)) {
        return entry;
      }
    }
  }
  return std::nullopt;
}

// Later failures are dropped while one is held, and failure_ is never cleared, so the reason given
// is the earliest one.
void CityKeeper::fail(const Failure& failure) {
  if (!failure_) {
    failure_ = failure.reason;
  }
}

std::optional<std::string> CityKeeper::unsaid_failure() {
  if (!failure_ || failure_said_) {
    return std::nullopt;
  }
  failure_said_ = true;
  return failure_;
}

void CityKeeper::begin(const std::vector<JournalRecord::Any>& records) {
  if (!journal_) {
    return;
  }
  if (Result<void> begun = journal_->begin(records); !begun) {
    fail(begun.failure());
  }
  // Beginning restarts the clock even if one was running, as the records it was counting belonged
  // to the journal just replaced.
  unsynced_since_ = std::chrono::steady_clock::now();
}

// The record is moved into the vector inside the try, so running out of memory turns into a stored
// failure and the city plays on. An initializer list would copy the record, and a Loaded record
// carries a whole city's text.
void CityKeeper::begin_with(JournalRecord::Any record) {
  try {
    std::vector<JournalRecord::Any> records;
    records.push_back(std::move(record));
    begin(records);
  } catch (const std::bad_alloc&) {
    fail(Failure{"not enough memory"});
  }
}

void CityKeeper::note(const JournalRecord::Any& record) {
  if (!journal_) {
    return;
  }
  if (Result<void> noted = journal_->record(record); !noted) {
    fail(noted.failure());
  }
  // Set only when empty, so the wait is measured from the oldest unflushed record; a steady stream
  // of new ones cannot keep pushing the flush back.
  if (!unsynced_since_) {
    unsynced_since_ = std::chrono::steady_clock::now();
  }
}

void CityKeeper::sync_if_due(bool keys_waiting) {
  if (!journal_ || !unsynced_since_) {
    return;
  }
  // With keys waiting, a record 400 ms old waits on and one of 1000 ms is flushed. With no key
  // waiting, the age doesn't matter.
  if (keys_waiting && std::chrono::steady_clock::now() - *unsynced_since_ < LONGEST_UNSYNCED) {
    return;
  }
  if (Result<void> synced = journal_->sync(); !synced) {
    fail(synced.failure());
  }
  unsynced_since_.reset();
}

Result<CityKeeper::Recovered> CityKeeper::recover(const Recovery::Entry& offer,
                                                  CitySession& session) {
  if (!folder_) {
    return Failure{"there is no folder of games to recover"};
  }
  Result<std::vector<JournalRecord::Any>> records = Recovery::records_of(*folder_, offer.journal);
  if (!records) {
    return records.failure();
  }
  // All the room the records need, before the session changes.
  std::vector<JournalRecord::Any> replayed;
  replayed.reserve(records.value().size());
  JournalReplay replay(session);
  for (JournalRecord::Any& record : records.value()) {
    // Records after the first one that fails are left out, as each builds on the state before it.
    // If the seventh of ten fails, the new journal begins with six.
    if (!replay.apply(record)) {
      break;
    }
    replayed.push_back(std::move(record));
  }
  if (!session.has_city()) {
    return Failure{"nothing in its journal can be replayed" +
                   (replay.stopped() ? ": " + *replay.stopped() : std::string())};
  }
  // An empty name means the replayed city never had a file, so a later save treats any existing
  // file as another one.
  file_ = replay.file().name.empty() ? std::nullopt : std::optional(replay.file());
  file_saved_ = replay.last_file_was_a_save();
  begin(replayed);
  // The old journal goes only once the new one holds it all.
  if (journal_ && journal_->is_writing()) {
    (void)folder_->remove(offer.journal);
    folder_->sync();
  }
  return Recovered{replay.actions(), replay.actions_after_save(), replay.stopped()};
}

void CityKeeper::discard(const Recovery::Entry& offer) {
  if (!folder_) {
    return;
  }
  for (const JournalRecord::FileState& rescued : offer.rescued) {
    const Result<FileText> now = FileText::read(rescued.real_path);
    // Stamp and checksum must both match what was noted at the rescue: a file that the player has
    // since edited or replaced stays.
    if (now && now.value().stamp == rescued.stamp && now.value().checksum == rescued.checksum) {
      ::unlink(rescued.real_path.c_str());
    }
  }
  (void)folder_->remove(offer.journal);
  folder_->sync();
}

// Forgetting the old file matters: the new city must not overwrite the previous city's file
// without a question.
void CityKeeper::found(int grid_size, CitySession& session) {
  session.found(grid_size);
  file_.reset();
  file_saved_ = false;
  begin_with(JournalRecord::Founded{grid_size, after_of(session)});
}

Result<CityKeeper::Load> CityKeeper::load(const std::string& name, CitySession& session) {
  Result<SaveFile::Loaded> loaded = SaveFile::load_with_text(name);
  if (!loaded) {
    return loaded.failure();
  }
  // Taken before the text is moved into the journal's record further down.
  const JournalRecord::FileState file = state_of(name, loaded.value().file);
  Load outcome;
  CityJournal::Story story;
  if (folder_) {
    story = CityJournal::story_of(*folder_, file.real_path, file.checksum);
  }
  if (story.kind == CityJournal::Story::Kind::MATCHES) {
    try {
      // The replay runs in the live session. If it stops halfway or ends at another city, the
      // reason is set and session.load below replaces what it left behind.
      JournalReplay replay(session);
      for (const JournalRecord::Any& record : story.records) {
        if (!replay.apply(record)) {
          break;
        }
      }
      // The story must come back to the very text of the file, or it is not its story.
      if (replay.stopped()) {
        outcome.reason = *replay.stopped();
      } else if (FileText::checksum_of(SaveFile::text(session.city())) != file.checksum) {
        outcome.reason = "it leads to another city";
      }
    } catch (const std::bad_alloc&) {
      outcome.reason = "not enough memory";
    }
    outcome.story = outcome.reason.empty() ? Load::Story::CONTINUED : Load::Story::UNREPLAYED;
  } else if (story.kind == CityJournal::Story::Kind::STALE) {
    outcome.story = Load::Story::STALE;
  }
  // After a full replay the session already holds this city along with its undo history, which
  // loading the plain city would throw away.
  if (outcome.story != Load::Story::CONTINUED) {
    session.load(std::move(loaded.value().city));
  }
  // The city is in the session: what is left is the journal's, which says so where it fails.
  file_ = file;
  file_saved_ = false;
  try {
    if (outcome.story == Load::Story::CONTINUED) {
      // The story is carried on in this game's own journal, closed by a mark that its last state
      // is the one in the file, under the name used now.
      story.records.push_back(JournalRecord::Saved{file});
      begin(story.records);
    } else {
      begin_with(JournalRecord::Loaded{
          std::move(loaded.value().file.text), file, true, {}, after_of(session)});
    }
    outcome.playing = playing(file.real_path);
  } catch (const std::bad_alloc&) {
    fail(Failure{"not enough memory"});
  }
  return outcome;
}

void CityKeeper::built(const CitySession& session, Building::Type type, const Coordinates& at) {
  note(JournalRecord::Built{static_cast<std::uint8_t>(type), at, after_of(session)});
}

void CityKeeper::demolished(const CitySession& session, const Coordinates& at) {
  note(JournalRecord::Demolished{at, after_of(session)});
}

void CityKeeper::turned(const CitySession& session) {
  note(JournalRecord::Turned{after_of(session)});
}

void CityKeeper::undone(const CitySession& session) {
  note(JournalRecord::Undone{after_of(session)});
}

void CityKeeper::redone(const CitySession& session) {
  note(JournalRecord::Redone{after_of(session)});
}

// No answer means the save may go ahead: nothing is there, or it is the city's own file with the
// contents last seen. Anything else gives a question, EXISTS unless the file proves to be the
// city's own.
std::optional<CityKeeper::Question> CityKeeper::question_for(const std::string& name) const {
  const std::optional<FileStamp> found = FileIdentity::of(name);
  if (!found) {
    return std::nullopt;
  }
  Question question;
  question.found = *found;
  struct stat own_name {};
  // lstat looks at the link itself, where stat would follow it and never show one.
  if (::lstat(name.c_str(), &own_name) == 0 && S_ISLNK(own_name.st_mode)) {
    question.link_target = FileText::real_path(name);
  }
  if (file_) {
    const bool same_file = question.found.is_same_file(file_->stamp);
    // Catches a file replaced under the same path, which has another inode but the same real path.
    // A name that is a link doesn't count here; it can still match by same_file.
    const bool same_name = !file_->real_path.empty() &&
                           FileText::real_path(name) == file_->real_path &&
                           question.link_target.empty();
    if (same_file || same_name) {
      if (same_file && question.found == file_->stamp) {
        return std::nullopt;
      }
      // Written again, or another file in its place: the same text asks nothing.
      const Result<FileText> now = FileText::read(name);
      if (now && now.value().checksum == file_->checksum) {
        return std::nullopt;
      }
      question.kind =
          file_saved_ ? Question::Kind::CHANGED_SINCE_SAVED : Question::Kind::CHANGED_SINCE_LOADED;
      return question;
    }
  }
  return question;
}

Result<void> CityKeeper::save(const std::string& name, CitySession& session) {
  // Nothing changes before this succeeds: after a failed write the session still counts as unsaved
  // and file_ still describes the earlier file.
  const Result<SaveFile::Written> written = SaveFile::save_telling(session.city(), name);
  if (!written) {
    return written.failure();
  }
  session.saved();
  file_ = JournalRecord::FileState{name, FileText::real_path(name), written.value().stamp,
                                   written.value().checksum};
  file_saved_ = true;
  if (journal_) {
    // A journal that failed begins again from its records, where it now can.
    if (!journal_->is_writing()) {
      (void)journal_->begin_again();
    }
    // Comes before the save mark, because a retelling begins the journal anew and a mark written
    // earlier would be lost with the old records. It also reads file_, set just above.
    retell_if_long(session);
    if (Result<void> kept = journal_->saved(*file_); !kept) {
      fail(kept.failure());
    }
    if (!unsynced_since_) {
      unsynced_since_ = std::chrono::steady_clock::now();
    }
  }
  return {};
}

namespace {

// The story as the session tells it again: the oldest city undo reaches, with its chart, then
// each step and each undo, as records.
class StoryTeller : public CitySession::Teller {
 public:
  // Keeps a reference, so the file state must outlive the teller and stay unchanged while the
  // session tells its story.
  explicit StoryTeller(const JournalRecord::FileState& file) : file(file) {}

  void begin(const City& city, std::span<const TurnFigures> chart) override {
    records.push_back(JournalRecord::Loaded{SaveFile::text(city), file, false,
                                            std::vector<TurnFigures>(chart.begin(), chart.end()),
                                            JournalReplay::after_of(city)});
  }
  void step(const CitySession::Change& change, const City& city) override {
    const JournalRecord::After after = JournalReplay::after_of(city);
    switch (change.action) {
      case CityHistory::Action::CONSTRUCTION:
        // The building kind is read for a construction only; the other actions don't touch it.
        records.push_back(
            JournalRecord::Built{static_cast<std::uint8_t>(change.kind->type), change.at, after});
        break;
      case CityHistory::Action::DEMOLITION:
        records.push_back(JournalRecord::Demolished{change.at, after});
        break;
      case CityHistory::Action::TURN:
        records.push_back(JournalRecord::Turned{after});
        break;
    }
  }
  void undone(const City& city) override {
    records.push_back(JournalRecord::Undone{JournalReplay::after_of(city)});
  }

  const JournalRecord::FileState& file;
  std::vector<JournalRecord::Any> records;
};

}  // namespace

void CityKeeper::retell_if_long(CitySession& session) {
  const std::size_t kept = session.undo_count() + session.redo_count();
  // With 40 undo and 10 redo steps, 50 are kept and the limit is 2 * 50 + 200 = 300: the 301st
  // action brings a retelling.
  if (!journal_ || !file_ || journal_->actions() <= 2 * kept + STORY_SLACK) {
    return;
  }
  // Noted before retelling moves the session through its history, so the way back is known if it
  // breaks off.
  const std::size_t ahead = session.redo_count();
  StoryTeller teller(*file_);
  bool told = false;
  try {
    told = session.retell(teller);
  } catch (const std::bad_alloc&) {
    told = false;
  }
  if (told) {
    begin(teller.records);
    return;
  }
  // Short of memory on the way: the city goes back where it stood as far as it can, and the
  // journal begins with it as it now stands, without the history before.
  try {
    // If 2 steps were ahead before and 7 are now, five redos bring the city back. A redo that
    // fails ends the loop.
    while (session.redo_count() > ahead && session.redo()) {
    }
    begin({JournalRecord::Loaded{SaveFile::text(session.city()), *file_, false, session.turns(),
                                 after_of(session)}});
  } catch (const std::bad_alloc&) {
  }
  fail(Failure{"not enough memory to keep the undo history with the save"});
}

void CityKeeper::rescued(const std::string& path) {
  if (!journal_) {
    return;
  }
  // Read back from disk to get the stamp and checksum that discard later compares. A file that
  // can't be read is not noted.
  const Result<FileText> written = FileText::read(path);
  if (!written) {
    return;
  }
  if (Result<void> noted = journal_->rescued(state_of(path, written.value())); !noted) {
    fail(noted.failure());
  }
}

void CityKeeper::finish() {
  if (journal_) {
    journal_->remove();
  }
  // Stops the clock, so a later sync_if_due leaves the removed journal alone.
  unsynced_since_.reset();
}
