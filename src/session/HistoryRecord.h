#pragma once

#include <cstddef>
#include <cstdint>

#include "BuildingKind.h"
#include "Coordinates.h"
#include "HomeChanges.h"

// One action in a city's history: which it was and where, the state it leads to, and what
// taking it back needs.
struct HistoryRecord {
  enum class Action { CONSTRUCTION, DEMOLITION, TURN };
  struct Step {
    Action action;
    Coordinates at;  // for a construction or a demolition
  };

  Step step;
  // The state this record leads to, as a number no other state of the history shares.
  std::uint64_t state = 0;
  // The kind built or demolished, and a demolished building's population.
  const BuildingKind* kind = nullptr;
  int population = 0;
  // The budget and turn before a construction or a turn, and the homes it changed, as they were.
  int budget = 0;
  int turn = 0;
  HomeChanges homes;
  // In the checking builds, the fingerprint of the city this record leads to.
  std::uint64_t fingerprint = 0;

  // The memory the record takes.
  std::size_t bytes() const { return sizeof(HistoryRecord) + homes.capacity(); }
};
