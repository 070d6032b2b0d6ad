#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "City.h"
#include "HistoryRecord.h"
#include "HomeChanges.h"

// The actions done to one city, so that they can be taken back and done again.
//
// Every build, demolition and turn goes through the history; undoing one puts the city back exactly
// as it was before it, budget and turn included, and redoing it does it again. A new action after
// an undo forgets what could have been redone.
//
// The history keeps at least MIN_ACTIONS actions and MIN_TURNS turns, and drops the oldest first
// once it holds more than its limit of actions or of bytes. Past the limit of actions, the last
// MIN_TURNS turns stay, with every action after them, since an undo cannot skip one; the limit
// of bytes bounds them all. A turn keeps only the homes it changed.
class CityHistory {
 public:
  // The bytes hold MIN_TURNS turns of the largest city: a turn that changes every home of a
  // million cells keeps about 3 MB (a change within a home's maximum takes two bytes, its cell
  // one), and 9 MB at most where a hand-edited city's homes first come within bounds. A full
  // history and the largest city together stay within 100 MiB.
  struct Limits {
    std::size_t actions = 1000;
    std::size_t bytes = std::size_t{48} << 20;
  };
  static constexpr std::size_t MIN_ACTIONS = 100;
  static constexpr std::size_t MIN_TURNS = 10;

  explicit CityHistory(City& city) : CityHistory(city, Limits{}) {}
  CityHistory(City& city, Limits limits);
  CityHistory(const CityHistory&) = delete;
  CityHistory& operator=(const CityHistory&) = delete;

  // The city's own actions, remembered when they are done; a refused one is not.
  [[nodiscard]] bool construct_at(Building::Type type, const City::Coordinates& at);
  [[nodiscard]] bool demolish_at(const City::Coordinates& at);
  void move_to_next_turn();

  using Action = HistoryRecord::Action;
  using Step = HistoryRecord::Step;

  bool can_undo() const { return done > 0; }
  bool can_redo() const { return done < steps.size(); }
  // What the next undo or redo would take back or do again; only when there is one.
  Step next_undo() const { return steps[done - 1].step; }
  Step next_redo() const { return steps[done].step; }
  // False when there is nothing to take back, or to do again, or when the city refused a step
  // of it, which it cannot while the history describes it (then nothing is done, and the
  // history forgets its records).
  bool undo();
  bool redo();

  // Marks the city as it stands (when it is saved or loaded); at_mark() tells whether it is
  // back there. A mark in a branch of redos that a new action dropped is never reached again.
  void mark();
  bool at_mark() const { return state() == marked; }

  std::size_t undo_count() const { return done; }
  // The memory the history takes: its records and the homes each turn keeps.
  std::size_t bytes() const { return used; }

 private:
  using Record = HistoryRecord;

  std::uint64_t state() const { return done > 0 ? steps[done - 1].state : first; }
  // Room for a new record, after dropping what could have been redone; the city has not
  // changed yet, so a lack of memory here changes nothing.
  Record& begin(Step step);
  // Counts the new record and drops the oldest ones past the limits.
  void commit();
  void drop_oldest();
  // The city's fingerprint when the checking builds keep them; 0 otherwise.
  std::uint64_t fingerprint_now() const;
  // In the checking builds, after an action: stops the game if the history drifted, as its
  // judge (HistoryRecount) finds.
  void checked(const char* action) const;
  // What the city refused though it cannot, while the history describes it: the checking
  // builds stop, naming it (FigureCheck::refused); elsewhere nothing is counted as done, and
  // each gives false. A new action that the city allowed and then refused is not remembered.
  // After an undo or a redo (`doing` the step) that it refused, the records no longer describe
  // the city: the history forgets them all, and stands at a state that no mark shares.
  bool refused_action(Step step);
  bool refused_step(const char* doing, const Step& step);

  City& city;
  Limits limits;
  std::deque<Record> steps;
  // The records before this one have been done; the others undone.
  std::size_t done = 0;
  std::size_t turns = 0;
  std::size_t used = 0;
  // The state before the oldest record, the last number given, and the mark.
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t marked = 0;
  // The fingerprints of the city before the oldest record and at the mark, in the checking
  // builds for a city small enough; all 0 otherwise.
  bool fingerprints = false;
  std::uint64_t first_fingerprint = 0;
  std::uint64_t marked_fingerprint = 0;
};
