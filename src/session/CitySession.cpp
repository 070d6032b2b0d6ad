/*
 * Runs each action through the history, brings the turn-by-turn story into line, and ends in
 * changed(), which reads the outlook, the next turn and the unsaved flag again. The outlook read
 * after one action is also the revenue recorded for the next turn, so no action may skip that last
 * step. Room in the story is taken before a turn is played, so that recording it afterwards cannot
 * fail for memory. Previews, overlays and advice work on the city directly and touch neither
 * history nor story.
 */
#include "CitySession.h"

#include <algorithm>
#include <string>
#include <utility>

#include "CityTally.h"
#include "CityTrial.h"

void CitySession::found(int grid_size) {
  load(std::make_unique<City>(grid_size));
}

void CitySession::load(std::unique_ptr<City> loaded) {
  load(std::move(loaded), {});
}

void CitySession::load(std::unique_ptr<City> loaded, std::vector<TurnFigures> chart) {
  // Everything the new city needs is made before the old one goes.
  auto fresh = std::make_unique<CityHistory>(*loaded, limits);
  // A chart is used only if it ends at the city's own turn: one ending at turn 12 is discarded for
  // a city at turn 13, and the story starts afresh.
  if (chart.empty() || chart.back().turn != loaded->get_turn()) {
    chart.clear();
  }
  // Room for at least one entry, so that record_turn below does not allocate once the old city is
  // gone.
  chart.reserve(std::max<std::size_t>(chart.size(), 1));
  // The old history first: it holds the old city.
  history.reset();
  // The new history refers to the City object itself, which stays at its address when the pointer
  // to it moves.
  city_ = std::move(loaded);
  history = std::move(fresh);
  turns_ = std::move(chart);
  if (turns_.empty()) {
    // No turn was played to reach this entry, so its revenue is 0.
    record_turn(0);
  }
  // Must come before changed(), which compares the city with the mark.
  mark();
  changed("taking a city");
}

bool CitySession::construct_at(Building::Type type, const Coordinates& at) {
  if (!history->construct_at(type, at)) {
    return false;
  }
  changed("a build");
  return true;
}

bool CitySession::demolish_at(const Coordinates& at) {
  if (!history->demolish_at(at)) {
    return false;
  }
  changed("a demolition");
  return true;
}

int CitySession::next_turn() {
  // The revenue a turn brings is the one the outlook foresaw, read from the city as it stood.
  const int revenue = outlook_.revenue;
  room_for_a_turn();
  history->move_to_next_turn();
  record_turn(revenue);
  changed("a turn");
  return revenue;
}

std::optional<CitySession::Change> CitySession::undo() {
  if (!can_undo()) {
    return std::nullopt;
  }
  // Copied before the undo, after which next_undo() would describe an earlier step, or none.
  const CityHistory::Step step = history->next_undo();
  // A building's kind is read where it stands: before a build is taken back, after a
  // demolition is.
  const BuildingKind* built = city_->get_kind_at(step.at);
  if (!history->undo()) {
    // A refused step may still have changed the city: its figures are read again.
    changed("a refused undo");
    return std::nullopt;
  }
  Change undone{step.action, step.at, built};
  switch (step.action) {
    case CityHistory::Action::CONSTRUCTION:
      break;
    case CityHistory::Action::DEMOLITION:
      undone.kind = city_->get_kind_at(step.at);
      break;
    case CityHistory::Action::TURN:
      // A turn's step carries the cell (0,0) only as a filler, so a building found there has
      // nothing to do with it.
      undone.kind = nullptr;
      // The story never becomes empty: its first entry is the city as founded or loaded.
      if (turns_.size() > 1) {
        turns_.pop_back();
      }
      break;
  }
  changed("an undo");
  return undone;
}

std::optional<CitySession::Change> CitySession::redo() {
  if (!can_redo()) {
    return std::nullopt;
  }
  const CityHistory::Step step = history->next_redo();
  // Still the outlook of the city before the redo, which is the revenue a redone turn brings;
  // changed() replaces it afterwards.
  const int revenue = outlook_.revenue;
  const BuildingKind* demolished = city_->get_kind_at(step.at);
  // Taken whatever the step is; for a build or demolition the spare room simply stays unused.
  room_for_a_turn();
  if (!history->redo()) {
    changed("a refused redo");
    return std::nullopt;
  }
  Change redone{step.action, step.at, demolished};
  switch (step.action) {
    case CityHistory::Action::CONSTRUCTION:
      redone.kind = city_->get_kind_at(step.at);
      break;
    case CityHistory::Action::DEMOLITION:
      break;
    case CityHistory::Action::TURN:
      redone.kind = nullptr;
      record_turn(revenue);
      break;
  }
  changed("a redo");
  return redone;
}

void CitySession::saved() {
  mark();
  // Set directly rather than through changed(), so a save does not raise the count of changes.
  unsaved_ = false;
}

void CitySession::mark() {
  history->mark();
  mark_ = {figures_of(*city_), city_->fingerprint()};
}

std::array<int, 5> CitySession::figures_of(const City& city) {
  return {city.get_turn(), city.get_budget(), city.get_population(), city.get_max_population(),
          city.get_population_growth_rate()};
}

// Goes from cheap to costly tests. If state 5 is marked, undoing to 4 and building the same again
// gives state 6: the numbers differ, but equal figures and an equal fingerprint still say nothing
// is unsaved.
bool CitySession::differs_from_mark() const {
  if (history->at_mark()) {
    return false;
  }
  // A figure of the status that differs tells at once; where all agree, the fingerprint, which
  // visits every cell, tells the rest.
  if (figures_of(*city_) != mark_.figures) {
    return true;
  }
  return city_->fingerprint() != mark_.fingerprint;
}

bool CitySession::retell(Teller& teller) {
  // Both counts are taken before the walk, which changes them. With 3 steps done and 2 undone, it
  // undoes 3, redoes 5 and undoes 2, ending where it began.
  const std::size_t back = undo_count();
  const std::size_t ahead = redo_count();
  for (std::size_t i = 0; i < back; ++i) {
    if (!undo()) {
      return false;
    }
  }
  // By now the undos have also taken the later turns off the story, so the chart ends at this
  // oldest city.
  teller.begin(*city_, turns_);
  for (std::size_t i = 0; i < back + ahead; ++i) {
    const std::optional<Change> redone = redo();
    if (!redone) {
      return false;
    }
    teller.step(*redone, *city_);
  }
  for (std::size_t i = 0; i < ahead; ++i) {
    if (!undo()) {
      return false;
    }
    teller.undone(*city_);
  }
  return true;
}

void CitySession::room_for_a_turn() {
  if (turns_.size() == turns_.capacity()) {
    // Doubling keeps the number of reallocations low over a long game, and the added 1 covers an
    // empty story: 4 entries make room for 9, none for 1.
    turns_.reserve(2 * turns_.size() + 1);
  }
}

void CitySession::record_turn(int revenue) {
  turns_.push_back({city_->get_turn(), city_->get_population(), city_->get_budget(), revenue});
}

CitySession::Preview CitySession::preview_at(const Coordinates& at) {
  const City& city = *city_;
  Preview preview;
  preview.at = at;
  preview.now = {city.get_budget(), city.get_population(), city.get_max_population(),
                 city.get_population_growth_rate(), outlook_};
  preview.on_building = city.get_kind_at(at) != nullptr;
  CityTrial trial(*city_);
  // Only one side of the preview is filled in: `built` keeps its defaults on a building,
  // `demolished` on an empty cell.
  if (preview.on_building) {
    preview.demolished = trial.figures_after_demolish(at);
    return preview;
  }
  for (std::size_t i = 0; i < BuildingKind::ALL.size(); ++i) {
    preview.built[i] = trial.figures_after_construct(BuildingKind::ALL[i], at);
  }
  return preview;
}

MapOverlay::Figures CitySession::overlay(const MapOverlay::Overlay& overlay, const CityArea& area) {
  return MapOverlay::figures(overlay, *city_, CityTally::count(*city_), area);
}

BestCells::Table CitySession::best_cells(const CityArea& area) {
  return BestCells::find(*city_, CityTally::count(*city_), area);
}

CityAdvisor::Advice CitySession::advice(const std::optional<CityArea>& area) {
  // `next_` and `turns_` are current because changed() or the story's own update ran after the
  // last action; only the tally is made anew.
  return CityAdvisor::advise(*city_, CityTally::count(*city_), next_, turns_, area);
}

// Also called after a refused undo or redo, so the count can rise without a step having succeeded.
void CitySession::changed(const char* action) {
  ++changes_;
  outlook_ = city_->get_outlook();
  next_ = city_->get_next_turn();
  unsaved_ = differs_from_mark();
  if constexpr (CHECKS_FIGURES) {
    if (const std::optional<FigureDrift> drifted = drift()) {
      FigureCheck::fail(action, *drifted);
    }
  }
}

// The empty case comes first because back() may not be called on an empty story.
std::optional<FigureDrift> CitySession::drift() const {
  if (turns_.empty()) {
    return FigureDrift{"the turns of the story", 0, 1};
  }
  if (turns_.back().turn != city_->get_turn()) {
    return FigureDrift{"the last turn of the story", turns_.back().turn, city_->get_turn()};
  }
  return std::nullopt;
}
