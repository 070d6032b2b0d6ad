#include "CityHistory.h"

#include <algorithm>
#include <utility>

#include "CityUndo.h"

CityHistory::CityHistory(City& city, Limits limits)
    : city(city),
      limits(limits),
      fingerprints(CHECKS_FIGURES && static_cast<std::size_t>(city.get_grid_size()) *
                                             static_cast<std::size_t>(city.get_grid_size()) <=
                                         City::CHECKED_CELLS) {
  first_fingerprint = marked_fingerprint = fingerprint_now();
}

void CityHistory::mark() {
  marked = state();
  marked_fingerprint = fingerprint_now();
}

std::uint64_t CityHistory::fingerprint_now() const {
  return fingerprints ? city.fingerprint() : 0;
}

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

void CityHistory::commit() {
  Record& record = steps.back();
  record.fingerprint = fingerprint_now();
  done = steps.size();
  used += record.bytes();
  turns += record.step.action == Action::TURN ? 1 : 0;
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

void CityHistory::drop_oldest() {
  used -= steps.front().bytes();
  turns -= steps.front().step.action == Action::TURN ? 1 : 0;
  first = steps.front().state;
  first_fingerprint = steps.front().fingerprint;
  steps.pop_front();
  --done;
}

bool CityHistory::construct_at(Building::Type type, const City::Coordinates& at) {
  if (!city.can_construct(type, at)) {
    return false;
  }
  Record& record = begin({Action::CONSTRUCTION, at});
  record.kind = &BuildingKind::of(type);
  record.budget = city.get_budget();
  record.turn = city.get_turn();
  (void)city.construct_at(type, at);
  commit();
  return true;
}

bool CityHistory::demolish_at(const City::Coordinates& at) {
  const Building* doomed = city.get_at(at);
  if (doomed == nullptr) {
    return false;
  }
  Record& record = begin({Action::DEMOLITION, at});
  record.kind = city.get_kind_at(at);
  record.population = doomed->get_population();
  (void)city.demolish_at(at);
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
  record.homes.shrink_to_fit();
  commit();
}

bool CityHistory::undo() {
  if (!can_undo()) {
    return false;
  }
  const Record& record = steps[done - 1];
  switch (record.step.action) {
    case Action::CONSTRUCTION:
      (void)city.demolish_at(record.step.at);
      CityUndo(city).restore_budget_and_turn(record.budget, record.turn);
      break;
    case Action::DEMOLITION:
      (void)CityUndo(city).restore_at(*record.kind, record.step.at, record.population);
      break;
    case Action::TURN:
      (void)CityUndo(city).restore_populations(record.homes);
      CityUndo(city).restore_budget_and_turn(record.budget, record.turn);
      break;
  }
  --done;
  checked("an undo");
  return true;
}

bool CityHistory::redo() {
  if (!can_redo()) {
    return false;
  }
  Record& record = steps[done];
  switch (record.step.action) {
    case Action::CONSTRUCTION:
      (void)city.construct_at(record.kind->type, record.step.at);
      break;
    case Action::DEMOLITION:
      (void)city.demolish_at(record.step.at);
      break;
    case Action::TURN: {
      // The same turn from the same city changes the same homes.
      HomeChanges homes;
      city.move_to_next_turn(homes);
      homes.shrink_to_fit();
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

void CityHistory::checked(const char* action) const {
  if constexpr (CHECKS_FIGURES) {
    if (const std::optional<FigureDrift> drifted = drift()) {
      FigureCheck::fail(action, *drifted);
    }
  }
}

std::optional<FigureDrift> CityHistory::drift() const {
  std::int64_t turns_held = 0;
  std::int64_t bytes_held = 0;
  for (const Record& record : steps) {
    turns_held += record.step.action == Action::TURN ? 1 : 0;
    bytes_held += static_cast<std::int64_t>(record.bytes());
  }
  if (static_cast<std::int64_t>(turns) != turns_held) {
    return FigureDrift{"the turns the history holds", static_cast<std::int64_t>(turns), turns_held};
  }
  if (static_cast<std::int64_t>(used) != bytes_held) {
    return FigureDrift{"the memory the history takes", static_cast<std::int64_t>(used), bytes_held};
  }
  if (!fingerprints) {
    return std::nullopt;
  }
  // Fingerprints are told apart, not ordered: a difference shows them as signed numbers.
  const auto shown = [](std::uint64_t fingerprint) {
    return static_cast<std::int64_t>(fingerprint);
  };
  const std::uint64_t now = city.fingerprint();
  const std::uint64_t expected = done > 0 ? steps[done - 1].fingerprint : first_fingerprint;
  if (now != expected) {
    return FigureDrift{"the fingerprint of the city the history stands at", shown(expected),
                       shown(now)};
  }
  if (at_mark() && now != marked_fingerprint) {
    return FigureDrift{"the fingerprint of the city at the save mark", shown(marked_fingerprint),
                       shown(now)};
  }
  return std::nullopt;
}
