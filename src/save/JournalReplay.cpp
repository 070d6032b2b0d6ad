/*
 * Drives a CitySession from decoded records and keeps the tallies and file state that go with
 * them. apply guards the replay: it refuses once stopped, turns a failed allocation into a stop,
 * and counts a record only after apply_one has accepted it. apply_one makes the matching session
 * call, then arrived compares the city's figures with the recorded ones. Every refusal goes
 * through stop, so the first reason is the one kept.
 */
#include "JournalReplay.h"

#include <memory>
#include <new>
#include <utility>

#include "BuildingKind.h"
#include "City.h"
#include "SaveFile.h"

namespace {

// Appended piece by piece: g++ 12 took "(" + a number for an overlapping copy.
std::string position(const Coordinates& at) {
  std::string text(1, '(');
  text.append(std::to_string(at.x)).append(1, ',').append(std::to_string(at.y)).append(1, ')');
  return text;
}

}  // namespace

JournalRecord::After JournalReplay::after_of(const City& city) {
  return {city.get_turn(), city.get_budget(), city.get_population()};
}

// Always returns false, so a caller can record the reason and refuse the record in one statement.
bool JournalReplay::stop(std::string reason) {
  if (!stopped_) {
    stopped_ = std::move(reason);
  }
  return false;
}

// Runs after the session call, so a mismatch is found with the action already done.
bool JournalReplay::arrived(const JournalRecord::After& after, const char* action) {
  if (after_of(session.city()) == after) {
    return true;
  }
  return stop(std::string("the city after ") + action + " is not the one the journal gives");
}

bool JournalReplay::apply(const JournalRecord::Any& record) {
  if (stopped_) {
    return false;
  }
  try {
    if (!apply_one(record)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    return stop("not enough memory");
  }
  // Counted after apply_one, which sets actions_after_save_ to 0 for a founding, a load or a save;
  // a save followed by two builds therefore gives 2.
  ++records_;
  if (JournalRecord::is_action(record)) {
    ++actions_;
    ++actions_after_save_;
  }
  return true;
}

bool JournalReplay::apply_one(const JournalRecord::Any& record) {
  using namespace JournalRecord;
  if (const auto* game = std::get_if<Game>(&record)) {
    game_ = *game;
    return true;
  }
  if (const auto* founded = std::get_if<Founded>(&record)) {
    if (founded->grid_size < 1 || founded->grid_size > City::MAX_LOADED_GRID_SIZE) {
      return stop("a new city of " + std::to_string(founded->grid_size) + " cells a side");
    }
    session.found(founded->grid_size);
    file_ = {};
    saved_last_ = false;
    actions_after_save_ = 0;
    return arrived(founded->after, "its founding");
  }
  if (const auto* loaded = std::get_if<Loaded>(&record)) {
    Result<std::unique_ptr<City>> city = SaveFile::read_text(loaded->text);
    if (!city) {
      return stop("the city it began with does not load: " + city.error());
    }
    // The chart runs up to the loaded state, so its last turn must be the city's own: a chart
    // ending at turn 11 does not fit a city at turn 12.
    if (!loaded->chart.empty() && loaded->chart.back().turn != city.value()->get_turn()) {
      return stop("the chart it began with ends at another turn than its city");
    }
    session.load(std::move(city).value(), loaded->chart);
    file_ = loaded->file;
    saved_last_ = false;
    actions_after_save_ = 0;
    return arrived(loaded->after, "its loading");
  }
  // Records of the game, a founding or a loading may come with no city; everything below acts on
  // one.
  if (!session.has_city()) {
    return stop("an action before the city began");
  }
  if (const auto* built = std::get_if<Built>(&record)) {
    const BuildingKind* kind = BuildingKind::find(built->code);
    // An unknown code is refused before the session is asked, as there is no type to build.
    if (kind == nullptr || !session.construct_at(kind->type, built->at)) {
      return stop("the build at " + position(built->at) + " is refused");
    }
    return arrived(built->after, "a build");
  }
  if (const auto* demolished = std::get_if<Demolished>(&record)) {
    if (!session.demolish_at(demolished->at)) {
      return stop("the demolition at " + position(demolished->at) + " is refused");
    }
    return arrived(demolished->after, "a demolition");
  }
  // The result of next_turn is dropped; the figures alone decide whether the turn fits.
  if (const auto* turned = std::get_if<Turned>(&record)) {
    (void)session.next_turn();
    return arrived(turned->after, "a turn");
  }
  if (const auto* undone = std::get_if<Undone>(&record)) {
    if (!session.undo()) {
      return stop("nothing to undo");
    }
    return arrived(undone->after, "an undo");
  }
  if (const auto* redone = std::get_if<Redone>(&record)) {
    if (!session.redo()) {
      return stop("nothing to redo");
    }
    return arrived(redone->after, "a redo");
  }
  if (const auto* saved = std::get_if<Saved>(&record)) {
    // A save record holds no figures, so nothing is compared here.
    session.saved();
    file_ = saved->file;
    saved_last_ = true;
    actions_after_save_ = 0;
    return true;
  }
  // Leaves file_, saved_last_ and the tally of unsaved actions alone: an emergency copy does not
  // count as saving the city.
  if (const auto* rescued = std::get_if<Rescued>(&record)) {
    rescued_.push_back(rescued->file);
    return true;
  }
  return stop("a record of an unknown kind");
}
