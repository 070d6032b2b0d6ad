/*
 * Keeps a copy of the table and an index into it, which the keys move one kind at a time without
 * wrapping.
 */
#include "BestCellsPicker.h"

void BestCellsPicker::open(const BestCells::Table& found) {
  found_ = found;
  pick_ = 0;
  // Stops at the last kind even when none has a cell; cell() then gives nothing.
  while (pick_ + 1 < found_.size() && !found_[pick_].found) {
    ++pick_;
  }
}

bool BestCellsPicker::press(const ScreenKey& key) {
  switch (key.code) {
    case ScreenKey::UP:
      pick_ = pick_ > 0 ? pick_ - 1 : 0;
      return true;
    case ScreenKey::DOWN:
      pick_ = pick_ + 1 < found_.size() ? pick_ + 1 : pick_;
      return true;
    case ScreenKey::HOME:
      pick_ = 0;
      return true;
    case ScreenKey::END:
      pick_ = found_.size() - 1;
      return true;
    default:
      return false;
  }
}

std::optional<Coordinates> BestCellsPicker::cell() const {
  const std::optional<BestCells::Best::Found>& found = found_[pick_].found;
  return found ? std::optional<Coordinates>(found->at) : std::nullopt;
}
