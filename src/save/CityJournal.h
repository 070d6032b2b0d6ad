#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "JournalWriter.h"
#include "Result.h"
#include "StateFolder.h"

// One game's journal, and the stories of the cities it saves, in the player's state folder.
//
// The journal begins when a city does (founded, loaded, or continued from its story) and holds
// every action after, so that a game killed at any moment can be replayed to its last action
// (JournalReplay); it is removed when the game ends with nothing unsaved. It is named after the
// real path of the city's file (CityJournal::key_of), or "new-city" for a city never saved,
// then a few letters of its own, so that two games of one city keep a journal each.
//
// A save also keeps the city's story beside the journal, under the name of the file's real
// path: the records from the city's beginning up to that save. Loading the file later replays
// the story, where the file's text is still the one saved, so that the chart and the undo
// history go on as if the game had never ended.
class CityJournal {
 public:
  static constexpr std::string_view JOURNAL_SUFFIX = ".journal";
  static constexpr std::string_view STORY_SUFFIX = ".story";
  static constexpr std::string_view NEW_CITY = "new-city";

  // The folder must outlive the journal.
  CityJournal(const StateFolder& folder, JournalRecord::Game game);

  // The part of a name in the state folder that comes from a file's real path: its last part,
  // with every character but letters, digits, '.', '-' and '_' as '_', cut to a few dozen
  // bytes, then '-' and sixteen hexadecimal digits of the whole path's checksum.
  static std::string key_of(const std::string& real_path);
  static std::string story_name(const std::string& real_path);

  // What the state folder keeps for a file whose text has this checksum: no story, one whose
  // last save is that text (with its records, from the city's beginning to that save), or one
  // that another text has replaced since (edited, or saved by the console).
  struct Story {
    enum class Kind { NONE, MATCHES, STALE } kind = Kind::NONE;
    std::vector<JournalRecord::Any> records;
  };
  static Story story_of(const StateFolder& folder, const std::string& real_path,
                        std::uint64_t checksum);

  // A new journal for a city that begins with `records`: the founding or the loading (or the
  // records of the story it continues, or of the journal it recovers). A journal before it is
  // removed. Fails, with the game going on unjournaled, where the journal cannot be written.
  Result<void> begin(std::span<const JournalRecord::Any> records);
  // A journal that failed begins again, in a new file, with the records it holds in memory.
  Result<void> begin_again();
  // An action, once it is done. Once the journal has failed, every call fails with the reason.
  Result<void> record(const JournalRecord::Any& action);
  // The city was saved to the file: noted in the journal, and the story is kept under the
  // file's name. A journal named after another file (or a new city) takes this file's name.
  Result<void> saved(const JournalRecord::FileState& file);
  // The city was written to a file of its own in an emergency: noted, and made durable at once.
  Result<void> rescued(const JournalRecord::FileState& file);
  // Makes every record so far durable.
  Result<void> sync();
  bool has_unsynced() const { return writer_ && writer_->has_unsynced(); }
  // Whether the journal is being written: it began, and nothing has failed.
  bool is_writing() const { return writer_ && !writer_->is_broken(); }

  // The game ends with nothing to recover: the journal goes.
  void remove();
  // The name of the journal in the folder; empty before it begins.
  std::string name() const { return writer_ ? writer_->name() : std::string(); }
  // How many actions the records since the city began hold, as the next story would.
  std::size_t actions() const { return actions_; }

 private:
  // A name for a journal of the file (empty: a new city) that no file of the folder has.
  std::string fresh_name(const std::string& real_path) const;
  Result<void> keep(const JournalRecord::Any& record);

  const StateFolder& folder_;
  JournalRecord::Game game_;
  std::optional<JournalWriter> writer_;
  // The key of the journal's name: that of its file's real path, or NEW_CITY.
  std::string key_;
  // The records since the city began, encoded, and how many are actions.
  std::vector<std::string> records_;
  std::size_t actions_ = 0;
};
