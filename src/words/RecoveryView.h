#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "CityKeeper.h"
#include "CityView.h"
#include "Recovery.h"

// What the game says of what it keeps beyond the city: the games it can give back (Recovery),
// on the start screen's offer and in the lines of `city --recover`, the story kept beside a
// save, the journal that cannot be written, and the questions a save asks before it replaces a
// file. An offer names the city's file (or says it was never saved), the turn it stood at, the
// actions after its last save and when the last one was done, and the files it was saved to in
// an emergency; a game still running is named with its process, and offered nothing. Times are
// the local time, given with their date unless they are of today.
class RecoveryView {
 public:
  // What the start screen's offer and a recovery say of a game's city: "a.sav", or nothing for
  // a new city never saved.
  using Named = CityView::Named;

  // "/home/p/a.sav: turn 4, 3 actions after its last save, on 2026-01-03 at 10:42", a line of
  // the listing, which names the file by its real path.
  static std::string listed(const Recovery::Entry& entry, std::int64_t now);
  // The start screen's offer: "The game of a.sav ended at 10:42: turn 4, 3 actions after its
  // last save", the file named as it was given; `count` offers, this one the
  // `number`th. Then a line of its own for the file the city was saved to in an emergency, or
  // nothing.
  static CityView::Named offered(const Recovery::Entry& entry, std::int64_t now, std::size_t number,
                                 std::size_t count);
  static std::optional<CityView::Named> offered_rescue(const Recovery::Entry& entry);
  // The keys that answer it.
  static std::string offer_keys(const Recovery::Entry& entry);
  // Of a game still running: "a.sav is being played by process 1234 since 10:40".
  static CityView::Named playing(const Recovery::Entry& entry, std::int64_t now);

  // "at 10:42" today, "on 2026-01-02 at 10:42" any other day, by the local clock.
  static std::string when(std::int64_t time, std::int64_t now);
  // "1 action", "3 actions", with what they follow: the last save, or the city's founding.
  static std::string actions(const Recovery::Entry& entry);
  static std::string actions(std::size_t count, bool saved);

  // A recovered game: "Recovered a.sav at turn 4, with 3 actions after its last save", and why
  // its journal's last records could not be replayed, where they could not.
  static Named recovered(const std::string& name, int turn, std::size_t actions,
                         const std::optional<std::string>& stopped);
  static Named discarded(const std::string& name);
  static Named cannot_recover(const std::string& name, const std::string& reason);
  // `o` at the offer of a city that has no file.
  static constexpr const char* NO_FILE_TO_OPEN =
      "This city was never saved: r recovers it, d discards it";

  // A load and what it found beside the file: its story going on, a story of another text, a
  // story that could not be replayed, another game playing the same file.
  static Named loaded_with_story(const std::string& name);
  static Named loaded_story_stale(const std::string& name);
  static Named loaded_story_unreplayed(const std::string& name, const std::string& reason);
  static Named loaded_while_played(const std::string& name, int pid);

  // The journal cannot be written (a full disk, a folder that cannot be used, ...): said once,
  // what it means first, and why last, to be shortened where the line is short.
  static Named journal_failed(const std::string& reason);

  // The question before a save replaces a file: one that is not the city's own ("exists"), the
  // city's own file changed since the game loaded or saved it; with the file a link of that name
  // leads to, where it is one.
  static Named replace_question(const std::string& name, const CityKeeper::Question& question);
};
