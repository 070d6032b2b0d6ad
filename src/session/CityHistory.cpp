/*
 * Keeps a deque of records split by `done`: those before it have been done, those from it on were
 * undone and can be redone. A new action opens a record with begin, which drops the undone tail,
 * then changes the city, and then either counts the record in commit or removes it in
 * refused_action. Undo and redo move `done` across records that stay in place. A record carries a
 * state number that is not given out twice, so the mark is a plain comparison of numbers. `used`
 * and `turns` are running totals that must follow every record added, dropped or rewritten.
 */
#include "CityHistory.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "CityUndo.h"
#include "FigureCheck.h"
#include "HistoryRecount.h"

CityHistory::CityHistory(City& city, Limits limits)
    : city(city),
      limits(limits),
      fingerprints(CHECKS_FIGURES && static_cast<std::size_t>(city.get_grid_size()) *
                                             static_cast<std::size_t>(city.get_grid_size()) <=
                                         City::CHECKED_CELLS) {
  // An empty history stands at state 0, which is also the initial mark, so a new history starts at
  // its mark and both fingerprints are the same.
  first_fingerprint = marked_fingerprint = fingerprint_now();
}

// Keeps the state number, not a position: after three actions the mark is 3, an undo gives 2 and a
// redo gives 3 again. A new action after the undo gets 4, so 3 does not come back.
void CityHistory::mark() {
  marked = state();
  marked_fingerprint = fingerprint_now();
}

std::uint64_t CityHistory::fingerprint_now() const {
  return fingerprints ? city.fingerprint() : 0;
}

// The new record is in the deque but not yet in `done`, `used` or `turns`; until commit counts it,
// removing it takes only a pop_back.
CityHistory::Record& CityHistory::begin(Step step) {
  while (can_redo()) {
    used -= steps.back().bytes();
    turns -= steps.back().step.action == Action::TURN ? 1 : 0;
    steps.pop_back();
  }
  Record& record = steps.emplace_back();
  record.step = step;
  record.state = ++last;
  return record;
}

// Runs after the city has changed, because a turn's record gets its homes only then and its bytes
// are measured here.
void CityHistory::commit() {
  Record& record = steps.back();
  record.fingerprint = fingerprint_now();
  done = steps.size();
  used += record.bytes();
  turns += record.step.action == Action::TURN ? 1 : 0;
  // One record always stays, even if it alone exceeds the byte limit. With a limit of 1000
  // actions, the 1001st drops a build at the front, but a turn at the front goes only if more than
  // 10 turns are held. The byte limit ignores both minimums.
  while (steps.size() > 1) {
    const bool too_large = used > limits.bytes;
    const bool too_many = steps.size() > std::max(limits.actions, MIN_ACTIONS) &&
                          (steps.front().step.action != Action::TURN || turns > MIN_TURNS);
    if (!too_large && !too_many) {
      break;
    }
    drop_oldest();
  }
  checked("a new action");
}

// The dropped record's state becomes the base, so undoing all that is left still gives the number
// the mark may hold. The oldest record must be a done one, since `done` goes down with it; commit
// ensures this by setting `done` to the full size first.
void CityHistory::drop_oldest() {
  used -= steps.front().bytes();
  turns -= steps.front().step.action == Action::TURN ? 1 : 0;
  first = steps.front().state;
  first_fingerprint = steps.front().fingerprint;
  steps.pop_front();
  --done;
}

bool CityHistory::construct_at(Building::Type type, const City::Coordinates& at) {
  // Asked before begin, so that a build the city does not allow leaves the redoable steps in
  // place.
  if (!city.can_construct(type, at)) {
    return false;
  }
  Record& record = begin({Action::CONSTRUCTION, at});
  record.kind = &BuildingKind::of(type);
  // Budget and turn are read before the build, because undo writes these values back after
  // removing the building.
  record.budget = city.get_budget();
  record.turn = city.get_turn();
  if (!city.construct_at(type, at)) {
    return refused_action(record.step);
  }
  commit();
  return true;
}

bool CityHistory::demolish_at(const City::Coordinates& at) {
  const Building* doomed = city.get_at(at);
  if (doomed == nullptr) {
    return false;
  }
  Record& record = begin({Action::DEMOLITION, at});
  // Kind and population are read while the building still stands; undo needs both to put it back.
  // No budget is kept, as undoing a demolition does not restore one.
  record.kind = city.get_kind_at(at);
  record.population = doomed->get_population();
  if (!city.demolish_at(at)) {
    return refused_action(record.step);
  }
  commit();
  return true;
}

void CityHistory::move_to_next_turn() {
  Record& record = begin({Action::TURN, {0, 0}});
  record.budget = city.get_budget();
  record.turn = city.get_turn();
  try {
    city.move_to_next_turn(record.homes);
  } catch (...) {
    // The turn changed nothing: it takes its room before it changes the city.
    steps.pop_back();
    throw;
  }
  // Trimmed before commit, which adds the record's size to `used`.
  record.homes.shrink_to_fit();
  commit();
}

bool CityHistory::undo() {
  if (!can_undo()) {
    return false;
  }
  const Record& record = steps[done - 1];
  CityUndo taking_back(city);
  bool taken_back = false;
  switch (record.step.action) {
    case Action::CONSTRUCTION:
      taken_back = city.demolish_at(record.step.at);
      break;
    case Action::DEMOLITION:
      taken_back = taking_back.restore_at(*record.kind, record.step.at, record.population);
      break;
    case Action::TURN:
      taken_back = taking_back.restore_populations(record.homes);
      break;
  }
  if (!taken_back) {
    return refused_step("undoing", record.step);
  }
  // A demolition's record never had its budget and turn filled in, so restoring them would
  // overwrite the city's own with defaults.
  if (record.step.action != Action::DEMOLITION) {
    taking_back.restore_budget_and_turn(record.budget, record.turn);
  }
  // The record stays where it is, now the first one redo would take.
  --done;
  checked("an undo");
  return true;
}

// The record keeps its state number, so redoing up to the marked state counts as being back at the
// mark.
bool CityHistory::redo() {
  if (!can_redo()) {
    return false;
  }
  Record& record = steps[done];
  switch (record.step.action) {
    case Action::CONSTRUCTION:
      if (!city.construct_at(record.kind->type, record.step.at)) {
        return refused_step("redoing", record.step);
      }
      break;
    case Action::DEMOLITION:
      if (!city.demolish_at(record.step.at)) {
        return refused_step("redoing", record.step);
      }
      break;
    case Action::TURN: {
      // The same turn from the same city changes the same homes.
      HomeChanges homes;
      city.move_to_next_turn(homes);
      homes.shrink_to_fit();
      // The old size is taken off before the homes are replaced, since bytes() would afterwards
      // measure the new ones. A record that went from 500 bytes to 480 lowers `used` by 20.
      used = used - record.bytes();
      record.homes = std::move(homes);
      used += record.bytes();
      break;
    }
  }
  ++done;
  checked("a redo");
  return true;
}

namespace {

// What a step is, in words: "the build at (3,4)", "the turn".
[[maybe_unused]] std::string words_for(const CityHistory::Step& step) {
  std::ostringstream words;
  switch (step.action) {
    case CityHistory::Action::CONSTRUCTION:
      words << "the build at " << step.at;
      break;
    case CityHistory::Action::DEMOLITION:
      words << "the demolition at " << step.at;
      break;
    case CityHistory::Action::TURN:
      words << "the turn";
      break;
  }
  return words.str();
}

}  // namespace

// Takes the step by value, because callers pass the one inside the record that is removed here.
// The totals need no correction, as commit never counted that record.
bool CityHistory::refused_action(Step step) {
  // Nothing is remembered of what the city did not do; what could have been redone is gone
  // already, and what can be undone still describes the city.
  steps.pop_back();
  if constexpr (CHECKS_FIGURES) {
    FigureCheck::refused("doing " + words_for(step));
  }
  return false;
}

bool CityHistory::refused_step(const char* doing, const Step& step) {
  // `step` refers into the deque that is about to be cleared, so the message needs its own copy.
  const Step refused = step;
  // The city does not stand where the records say: none of them can be trusted to take it
  // anywhere, and the city is no longer the one marked.
  steps.clear();
  done = 0;
  turns = 0;
  used = 0;
  // A fresh number keeps at_mark() false: if the last one given was 7, the base becomes 8, while
  // the mark is at most 7.
  first = ++last;
  first_fingerprint = fingerprint_now();
  if constexpr (CHECKS_FIGURES) {
    FigureCheck::refused(std::string(doing) + " " + words_for(refused));
  }
  return false;
}

void CityHistory::checked(const char* action) const {
  if constexpr (CHECKS_FIGURES) {
    std::optional<HistoryRecount::Fingerprints> cities;
    if (fingerprints) {
      // Three fingerprints go to the judge: the city as it is now, the one remembered for the
      // current position, and the mark's, given only while the history stands there.
      cities = HistoryRecount::Fingerprints{
          city.fingerprint(), done > 0 ? steps[done - 1].fingerprint : first_fingerprint,
          at_mark() ? std::optional(marked_fingerprint) : std::nullopt};
    }
    const HistoryRecount recount(steps, {turns, used}, cities);
    if (const std::optional<FigureDrift> drifted = recount.drift()) {
      FigureCheck::fail(action, *drifted);
    }
  }
}
