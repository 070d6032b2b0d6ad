#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "FigureCheck.h"
#include "HistoryRecord.h"

// The judge of a history's running figures: the turns it holds and the memory it takes,
// recounted from its records, and the city it stands at against the one it came to there.
class HistoryRecount {
 public:
  // What the history keeps beside its records, as it keeps it.
  struct Kept {
    std::size_t turns;
    std::size_t bytes;
  };
  // Cities by their fingerprints (City::fingerprint): the one the history stands at, the one it
  // first came to there, and, where the history says the city is at its mark, the marked one.
  struct Fingerprints {
    std::uint64_t now;
    std::uint64_t first_there;
    std::optional<std::uint64_t> marked;
  };

  // The history's records, what it keeps beside them, and, where it keeps them (in the checking
  // builds, for a city of at most City::CHECKED_CELLS cells), the fingerprints.
  HistoryRecount(const std::deque<HistoryRecord>& records, Kept kept,
                 std::optional<Fingerprints> fingerprints)
      : records(records), kept(kept), fingerprints(fingerprints) {}

  // The first figure that differs from its recount, or the first city that differs from the
  // one it must be; nothing when all agree. The checking builds ask it after every action of
  // the history and stop at a difference.
  std::optional<FigureDrift> drift() const;

 private:
  const std::deque<HistoryRecord>& records;
  Kept kept;
  std::optional<Fingerprints> fingerprints;
};
