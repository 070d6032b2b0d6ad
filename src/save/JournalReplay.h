#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CitySession.h"
#include "JournalRecord.h"

// Plays a journal's records again, one at a time, through the session that played them: the
// city is founded or loaded as it began, and each action is taken by the same calls, so that
// the city, its undo history, its chart and its save mark come out as they were when the last
// record was written.
//
// A record that does not fit stops the replay, and the reason is kept: an action the city
// refuses, a city text that does not load or an action before any city, which leave the session
// as the records before them left it, and an action whose figures after it are not the
// record's (a journal of other rules), which stays done. So does a record whose action runs
// out of memory, which changes nothing.
class JournalReplay {
 public:
  explicit JournalReplay(CitySession& session) : session(session) {}

  // The figures a record gives for the city as it stands after its action.
  static JournalRecord::After after_of(const City& city);

  // Plays the record; false, with the session as it was, when it does not fit, and then for
  // every record after it.
  bool apply(const JournalRecord::Any& record);

  // Why the replay stopped; nothing while every record fitted.
  const std::optional<std::string>& stopped() const { return stopped_; }
  // The records played, and how many of them were actions.
  std::size_t records() const { return records_; }
  std::size_t actions() const { return actions_; }
  // The actions since the city was last loaded or saved.
  std::size_t actions_after_save() const { return actions_after_save_; }
  // The file the city was last loaded from or saved to; its name is empty for a city never
  // saved. Whether the last that happened to it was a save (not the load the city began with).
  const JournalRecord::FileState& file() const { return file_; }
  bool last_file_was_a_save() const { return saved_last_; }
  // The game that wrote the records, when they name it.
  const std::optional<JournalRecord::Game>& game() const { return game_; }
  // The files the city was written to in an emergency, in their order.
  const std::vector<JournalRecord::FileState>& rescued() const { return rescued_; }

 private:
  bool stop(std::string reason);
  // Whether the city came to the figures the record gives.
  bool arrived(const JournalRecord::After& after, const char* action);
  bool apply_one(const JournalRecord::Any& record);

  CitySession& session;
  std::optional<std::string> stopped_;
  std::size_t records_ = 0;
  std::size_t actions_ = 0;
  std::size_t actions_after_save_ = 0;
  JournalRecord::FileState file_;
  bool saved_last_ = false;
  std::optional<JournalRecord::Game> game_;
  std::vector<JournalRecord::FileState> rescued_;
};
