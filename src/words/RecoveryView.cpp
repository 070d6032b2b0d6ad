#include "RecoveryView.h"

#include <time.h>

#include <array>

namespace {

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string emergency_saves(const Recovery::Entry& entry, bool real_paths) {
  if (entry.rescued.empty()) {
    return {};
  }
  const JournalRecord::FileState& last = entry.rescued.back();
  return "; saved in an emergency to " +
         CityView::shown_name(real_paths && !last.real_path.empty() ? last.real_path : last.name);
}

}  // namespace

std::string RecoveryView::when(std::int64_t time, std::int64_t now) {
  const auto local = [](std::int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields {};
    ::localtime_r(&t, &fields);
    return fields;
  };
  const struct tm then = local(time);
  const struct tm today = local(now);
  std::string text = "at " + two_digits(then.tm_hour) + ":" + two_digits(then.tm_min);
  if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday) {
    return text;
  }
  return "on " + std::to_string(then.tm_year + 1900) + "-" + two_digits(then.tm_mon + 1) + "-" +
         two_digits(then.tm_mday) + " " + text;
}

std::string RecoveryView::actions(const Recovery::Entry& entry) {
  const std::size_t count = entry.actions_after_save;
  std::string text = std::to_string(count) + (count == 1 ? " action" : " actions");
  return text + (entry.file.name.empty() ? " since it was founded" : " after its last save");
}

std::string RecoveryView::listed(const Recovery::Entry& entry, std::int64_t now) {
  const std::string file = entry.file.real_path.empty()
                               ? std::string("a new city, never saved")
                               : CityView::shown_name(entry.file.real_path);
  if (entry.running) {
    return file + ": being played by process " + std::to_string(entry.game->process.pid) +
           ", its last action " + when(entry.when, now);
  }
  return file + ": turn " + std::to_string(entry.turn) + ", " + actions(entry) + ", " +
         when(entry.when, now) + emergency_saves(entry, true) +
         (entry.damaged ? "; what follows its last whole record is left out" : "");
}

CityView::Named RecoveryView::offered(const Recovery::Entry& entry, std::int64_t now,
                                      std::size_t number, std::size_t count) {
  CityView::Named words;
  const std::string counted =
      count > 1 ? " (" + std::to_string(number) + " of " + std::to_string(count) + ")" : "";
  const std::string rest = " ended " + when(entry.when, now) + ": turn " +
                           std::to_string(entry.turn) + ", " + actions(entry) +
                           emergency_saves(entry, false) + counted;
  if (entry.file.name.empty()) {
    words.before = "A game of a new city, never saved," + rest;
    return words;
  }
  words.before = "The game of ";
  words.name = CityView::shown_name(entry.file.name);
  words.after = rest;
  return words;
}

std::string RecoveryView::offer_keys(const Recovery::Entry& entry) {
  return entry.file.name.empty() ? "r recover  d discard  Esc go on"
                                 : "r recover  o open the saved file  d discard  Esc go on";
}

CityView::Named RecoveryView::playing(const Recovery::Entry& entry, std::int64_t now) {
  CityView::Named words;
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
