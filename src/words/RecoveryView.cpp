/*
 * Turns recovery entries and the outcomes of loads, saves and recoveries into sentences. It keeps
 * no state and never reads the clock: the caller passes `now`, and when() puts it beside an
 * entry's time. Most messages come back as a CityView::Named of three parts, with the file's name
 * alone in the middle and the words around it; listed(), when(), actions() and offer_keys() give
 * plain strings. An empty file name stands for a city never saved and chooses other words, mostly
 * through about() or a branch of the function's own.
 */
#include "RecoveryView.h"

#include <time.h>

#include <array>

namespace {

// Pads with a zero and keeps the last two digits only: 7 gives "07" and 123 gives "23". The value
// must not be negative, or the characters would fall below '0'.
std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// Speaks of the last file in `rescued` only, by its real path or, where that is empty, by its
// name. With no such file it gives an empty string, so listed() can append the result
// unconditionally.
std::string emergency_saves(const Recovery::Entry& entry) {
  if (entry.rescued.empty()) {
    return {};
  }
  const JournalRecord::FileState& last = entry.rescued.back();
  return "; saved in an emergency to " +
         CityView::shown_name(last.real_path.empty() ? last.name : last.real_path);
}

}  // namespace

std::string RecoveryView::when(std::int64_t time, std::int64_t now) {
  const auto local = [](std::int64_t seconds) {
    // localtime_r fills the caller's own struct, so the two calls below cannot overwrite each
    // other's result as they could in localtime's shared one.
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields {};
    ::localtime_r(&t, &fields);
    return fields;
  };
  const struct tm then = local(time);
  const struct tm today = local(now);
  std::string text = "at " + two_digits(then.tm_hour) + ":" + two_digits(then.tm_min);
  // The year is compared too, since the day of the year alone would take the same day a year ago
  // for today.
  if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday) {
    return text;
  }
  // tm_year counts from 1900 and tm_mon from 0, so 126, 0 and 3 read "2026-01-03".
  return "on " + std::to_string(then.tm_year + 1900) + "-" + two_digits(then.tm_mon + 1) + "-" +
         two_digits(then.tm_mday) + " " + text;
}

std::string RecoveryView::actions(const Recovery::Entry& entry) {
  return actions(entry.actions_after_save, !entry.file.name.empty());
}

// Only a count of exactly 1 takes the singular; 0 reads "0 actions".
std::string RecoveryView::actions(std::size_t count, bool saved) {
  std::string text = std::to_string(count) + (count == 1 ? " action" : " actions");
  return text + (saved ? " after its last save" : " since it was founded");
}

std::string RecoveryView::listed(const Recovery::Entry& entry, std::int64_t now) {
  const std::string file = entry.file.real_path.empty()
                               ? std::string("a new city, never saved")
                               : CityView::shown_name(entry.file.real_path);
  // A running entry must have its `game` set, as the process is read from it here. This branch
  // returns before the turn and the emergency saves are told.
  if (entry.running) {
    return file + ": being played by process " + std::to_string(entry.game->process.pid) +
           ", its last action " + when(entry.when, now);
  }
  return file + ": turn " + std::to_string(entry.turn) + ", " + actions(entry) + ", " +
         when(entry.when, now) + emergency_saves(entry) +
         (entry.damaged ? "; what follows its last whole record is left out" : "");
}

CityView::Named RecoveryView::offered(const Recovery::Entry& entry, std::int64_t now,
                                      std::size_t number, std::size_t count) {
  // `number` counts from 1, and a single offer gets no counter: the second of three ends in " (2
  // of 3)".
  const std::string counted =
      count > 1 ? " (" + std::to_string(number) + " of " + std::to_string(count) + ")" : "";
  // The count is spelled out here because actions() would also say what the actions follow, which
  // the sentence for a new city leaves out.
  const std::string figures = "turn " + std::to_string(entry.turn) + ", " +
                              std::to_string(entry.actions_after_save) +
                              (entry.actions_after_save == 1 ? " action" : " actions");
  if (entry.file.name.empty()) {
    // With no name to show, the whole sentence goes into the first part and the other two stay
    // empty.
    return {"A game of a new city, never saved, ended " + when(entry.when, now) + ": " + figures +
                counted,
            "", ""};
  }
  return {"The game of ", CityView::shown_name(entry.file.name),
          " ended " + when(entry.when, now) + ": " + figures + " after its last save" + counted};
}

// Uses the last rescued file's name as it stands, where the listing prefers its real path.
std::optional<CityView::Named> RecoveryView::offered_rescue(const Recovery::Entry& entry) {
  if (entry.rescued.empty()) {
    return std::nullopt;
  }
  return CityView::Named{"It was saved in an emergency to ",
                         CityView::shown_name(entry.rescued.back().name), ""};
}

std::string RecoveryView::offer_keys(const Recovery::Entry& entry) {
  // Without a file there is nothing for `o` to open, so the key is not offered.
  return entry.file.name.empty() ? "r recover  d discard  Esc go on"
                                 : "r recover  o open the saved file  d discard  Esc go on";
}

CityView::Named RecoveryView::playing(const Recovery::Entry& entry, std::int64_t now) {
  CityView::Named words;
  // An entry without a `game` reads as process 0 instead of dereferencing nothing.
  const std::string rest = " is being played by process " +
                           std::to_string(entry.game ? entry.game->process.pid : 0) +
                           ", its last action " + when(entry.when, now);
  if (entry.file.name.empty()) {
    words.before = "A new city" + rest;
    return words;
  }
  words.name = CityView::shown_name(entry.file.name);
  words.after = rest;
  return words;
}

namespace {

// Words about a city: its file's name to be shown, or words of their own for a new city.
CityView::Named about(const std::string& name, std::string before, std::string after,
                      const std::string& new_city) {
  // `new_city` takes the name's place inside the first part, so discarding a nameless city reads
  // "Discarded the game of a new city" with no name part.
  if (name.empty()) {
    return {std::move(before) + new_city + std::move(after), "", ""};
  }
  return {std::move(before), CityView::shown_name(name), std::move(after)};
}

}  // namespace

RecoveryView::Named RecoveryView::recovered(const std::string& name, int turn, std::size_t actions,
                                            const std::optional<std::string>& stopped) {
  // The parameter `actions` hides the member functions of that name, so the call must be
  // qualified. A nameless city at turn 4 with 3 actions reads "Recovered the new city at turn 4,
  // with 3 actions since it was founded".
  return about(name, "Recovered ",
               " at turn " + std::to_string(turn) + ", with " +
                   RecoveryView::actions(actions, !name.empty()) +
                   (stopped ? "; its journal's last records could not be replayed: " + *stopped
                            : std::string()),
               "the new city");
}

RecoveryView::Named RecoveryView::discarded(const std::string& name) {
  return about(name, "Discarded the game of ", "", "a new city");
}

RecoveryView::Named RecoveryView::cannot_recover(const std::string& name,
                                                 const std::string& reason) {
  return about(name, "Cannot recover the game of ", ": " + CityView::shown_name(reason),
               "a new city");
}

// This and the three messages of a load below have no words for an empty name, so they count on a
// file's name being given.
RecoveryView::Named RecoveryView::loaded_with_story(const std::string& name) {
  return {"Loaded ", CityView::shown_name(name), ", its chart and undo going on"};
}

RecoveryView::Named RecoveryView::loaded_story_stale(const std::string& name) {
  return {"Loaded ", CityView::shown_name(name),
          ", changed since the game saved it: chart and undo begin anew"};
}

RecoveryView::Named RecoveryView::loaded_story_unreplayed(const std::string& name,
                                                          const std::string& reason) {
  return {"Loaded ", CityView::shown_name(name),
          "; its story cannot be replayed (" + CityView::shown_name(reason) +
              "): chart and undo begin anew"};
}

RecoveryView::Named RecoveryView::loaded_while_played(const std::string& name, int pid) {
  return {"Loaded ", CityView::shown_name(name),
          "; another game is playing it too (process " + std::to_string(pid) + ")"};
}

RecoveryView::Named RecoveryView::journal_failed(const std::string& reason) {
  // The reason takes the middle part, where the other messages carry a file's name, so the warning
  // itself stays in the fixed words before it.
  return {"A crash would now lose the changes since the last save: the journal fails (",
          CityView::shown_name(reason), ")"};
}

RecoveryView::Named RecoveryView::replace_question(const std::string& name,
                                                   const CityKeeper::Question& question) {
  // The clause brings both its commas, so the sentence reads right with or without it: "a.sav, a
  // link to b.sav, exists." or "a.sav exists."
  const std::string link = question.link_target.empty()
                               ? std::string()
                               : ", a link to " + CityView::shown_name(question.link_target) + ",";
  switch (question.kind) {
    case CityKeeper::Question::Kind::CHANGED_SINCE_LOADED:
      return {"", CityView::shown_name(name),
              link + " has changed since it was loaded. Replace it? (y/n)"};
    case CityKeeper::Question::Kind::CHANGED_SINCE_SAVED:
      return {"", CityView::shown_name(name),
              link + " has changed since it was saved. Replace it? (y/n)"};
    // Leaves the switch for the return below it, so the function returns a question whatever the
    // kind; with no default, a compiler can still warn of a kind not handled.
    case CityKeeper::Question::Kind::EXISTS:
      break;
  }
  return {"", CityView::shown_name(name), link + " exists. Replace it? (y/n)"};
}
