/*
 * Sums turns and bytes in one pass over the records, then compares in a fixed order: turns, bytes,
 * the city against its first fingerprint, and last against the marked one. The first mismatch
 * returns at once, so a later one stays unseen until the earlier is gone.
 */
#include "HistoryRecount.h"

std::optional<FigureDrift> HistoryRecount::drift() const {
  std::int64_t turns_held = 0;
  std::int64_t bytes_held = 0;
  for (const HistoryRecord& record : records) {
    turns_held += record.step.action == HistoryRecord::Action::TURN ? 1 : 0;
    bytes_held += static_cast<std::int64_t>(record.bytes());
  }
  if (static_cast<std::int64_t>(kept.turns) != turns_held) {
    return FigureDrift{"the turns the history holds", static_cast<std::int64_t>(kept.turns),
                       turns_held};
  }
  if (static_cast<std::int64_t>(kept.bytes) != bytes_held) {
    return FigureDrift{"the memory the history takes", static_cast<std::int64_t>(kept.bytes),
                       bytes_held};
  }
  // Without fingerprints only the two sums can be judged, and both agree by now.
  if (!fingerprints) {
    return std::nullopt;
  }
  // Fingerprints are told apart, not ordered: a difference shows them as signed numbers.
  const auto shown = [](std::uint64_t fingerprint) {
    return static_cast<std::int64_t>(fingerprint);
  };
  if (fingerprints->now != fingerprints->first_there) {
    return FigureDrift{"the fingerprint of the city the history stands at",
                       shown(fingerprints->first_there), shown(fingerprints->now)};
  }
  // With no mark set this comparison is skipped.
  if (fingerprints->marked && fingerprints->now != *fingerprints->marked) {
    return FigureDrift{"the fingerprint of the city at the save mark", shown(*fingerprints->marked),
                       shown(fingerprints->now)};
  }
  return std::nullopt;
}
