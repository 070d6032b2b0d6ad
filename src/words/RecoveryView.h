#pragma once

#include <cstdint>
#include <string>

#include "CityView.h"
#include "Recovery.h"

// What the game says of a game it can give back (Recovery): the start screen's offer, and the
// lines of `city --recover`. Each names the city's file (or says it was never saved), the turn
// it stood at, the actions after its last save and when the last one was done, and the files it
// was saved to in an emergency; a game still running is named with its process, and offered
// nothing. Times are the local time, given with their date unless they are of today.
class RecoveryView {
 public:
  // "/home/p/a.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42", a line of
  // the listing, which names the file by its real path.
  static std::string listed(const Recovery::Entry& entry, std::int64_t now);
  // The start screen's line: "The game of a.sav ended at 10:42: turn 4, 3 actions after its
  // last save", the file named as it was given; `count` offers, this one the `number`th.
  static CityView::Named offered(const Recovery::Entry& entry, std::int64_t now, std::size_t number,
                                 std::size_t count);
  // The keys that answer it.
  static std::string offer_keys(const Recovery::Entry& entry);
  // Of a game still running: "a.sav is being played by process 1234 since 10:40".
  static CityView::Named playing(const Recovery::Entry& entry, std::int64_t now);

  // "at 10:42" today, "on 2026-01-02 at 10:42" any other day, by the local clock.
  static std::string when(std::int64_t time, std::int64_t now);
  // "1 action", "3 actions", with what they follow: the last save, or the city's founding.
  static std::string actions(const Recovery::Entry& entry);
};
