#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "BestCells.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityAdvisor.h"
#include "CityArea.h"
#include "CityHistory.h"
#include "Coordinates.h"
#include "FigureCheck.h"
#include "MapOverlay.h"
#include "TurnFigures.h"

// One city in play and its story, kept in step with every action a front end makes.
//
// The session holds the city, what its next turn will bring, the history of its actions to undo and
// redo, its figures turn by turn for the chart, and the mark of the city as it was last loaded or
// saved. A front end makes one call for each action and reads the rest; the session keeps all of
// them in step, so that no front end has to: the story follows the history (an undone turn leaves
// it, a redone one comes back), and every action leaves the outlook current. The session knows no
// files: a front end loads a city and hands it over, and says when it saved one.
//
// Every action either gets all the memory it needs before it changes the city, or changes
// nothing and lets std::bad_alloc through.
class CitySession {
 public:
  explicit CitySession(CityHistory::Limits limits = {}) : limits(limits) {}
  CitySession(const CitySession&) = delete;
  CitySession& operator=(const CitySession&) = delete;

  // A new city of this size (as City's constructor takes it), or one loaded elsewhere: it
  // replaces any city before it, with a history and a story of its own, and is the saved city.
  void found(int grid_size);
  void load(std::unique_ptr<City> loaded);
  // The same with the figures of the turns its story had before, to go on with them: the last
  // is the city's own, as the chart shows it (a story told again, CitySession::retell). Without
  // them, or where the last is not of the city's turn, the story begins with the city.
  void load(std::unique_ptr<City> loaded, std::vector<TurnFigures> chart);

  bool has_city() const { return city_ != nullptr; }
  // The city in play; only once there is one.
  const City& city() const { return *city_; }

  // A build, demolition or turn, done and remembered; false, with nothing changed, for a build
  // or demolition the city refuses.
  [[nodiscard]] bool construct_at(Building::Type type, const Coordinates& at);
  [[nodiscard]] bool demolish_at(const Coordinates& at);
  // Gives the revenue the turn brought.
  int next_turn();

  // An action taken back or done again: which one, where, and the kind built or demolished.
  struct Change {
    CityHistory::Action action;
    Coordinates at;
    const BuildingKind* kind;
  };
  // Nothing when there is nothing to take back, or to do again, or when the city refused it
  // (CityHistory::undo).
  std::optional<Change> undo();
  std::optional<Change> redo();
  bool can_undo() const { return history != nullptr && history->can_undo(); }
  bool can_redo() const { return history != nullptr && history->can_redo(); }
  // How many steps undo can take back, and redo do again.
  std::size_t undo_count() const { return history != nullptr ? history->undo_count() : 0; }
  std::size_t redo_count() const { return history != nullptr ? history->redo_count() : 0; }

  // The city as it stands was just saved.
  void saved();
  // Whether the city differs from the one loaded, founded or last saved, by what a save would
  // write: undoing back to it counts as no change, and so does building the same again, or a
  // turn that changes nothing. Told after every action: at once where the history stands at the
  // mark or a figure of the status differs from the mark's, by the city's fingerprint otherwise.
  bool has_unsaved_changes() const { return unsaved_; }

  // The story told again from the oldest state that undo can reach, for a front end that keeps
  // it (a journal): the city walks back there through its history and forth again, and the
  // teller hears the city at each step, so that founding or loading that oldest city with its
  // chart, doing each step again and undoing those that stood undone gives back this very
  // session. The city ends where it stood, and the walk changes nothing but what a front end
  // works out from the city (changes() counts it).
  class Teller {
   public:
    virtual ~Teller() = default;
    // The city at the oldest state, with the chart's figures up to and including it.
    virtual void begin(const City& city, std::span<const TurnFigures> chart) = 0;
    // Each step of the history done again, in order, and the city after it.
    virtual void step(const Change& change, const City& city) = 0;
    // Each of the steps that stood undone taken back again, and the city after it.
    virtual void undone(const City& city) = 0;
  };
  // False where the walk could not come back (a step the city refused, a redo short of
  // memory, which it lets through): the city then stands at an earlier state of its history,
  // whatever is after it still to redo.
  bool retell(Teller& teller);

  // What the next turn will bring, and what it will really do, read once after every action.
  const City::Outlook& outlook() const { return outlook_; }
  const City::NextTurn& next_turn_figures() const { return next_; }
  // The city's figures as founded or loaded, then after every turn in play.
  const std::vector<TurnFigures>& turns() const { return turns_; }

  // What the city's figures would be after each action the cell allows: a build of each kind on
  // an empty cell, the demolition of a building. The city tries each and takes it back
  // (CityTrial): the city is as it was, and the history, the story and the
  // mark never see a trial, which goes round them all. No check runs either: a trial costs what
  // the cell's neighbourhood and the running figures cost, however large the city.
  struct Preview {
    Coordinates at{0, 0};
    // The figures as they stand, with the outlook read after the last action.
    City::Figures now;
    bool on_building = false;
    // On an empty cell, after a build of each kind, in the order of BuildingKind::ALL.
    std::array<City::Figures, Building::TYPE_COUNT> built{};
    // On a building, after its demolition.
    City::Figures demolished;
  };
  // The cell must be inside the city.
  Preview preview_at(const Coordinates& at);

  // What the city knows beyond one cell, each the preview's own figures, and like the preview
  // tried on the city and taken back round the history, the story and the mark: the figures of
  // an overlay of the map for the cells of an area (MapOverlay); the cell of each kind in an area
  // where a build would gain the most (BestCells); and why growth stopped, or the budget lies
  // idle, with the build in an area that would help most, where one is given (CityAdvisor).
  // Only once there is a city.
  MapOverlay::Figures overlay(const MapOverlay::Overlay& overlay, const CityArea& area);
  BestCells::Table best_cells(const CityArea& area);
  CityAdvisor::Advice advice(const std::optional<CityArea>& area);
  // How many actions have changed the city in this session: a front end that keeps something
  // worked out from the city knows by it when to work it out again.
  std::uint64_t changes() const { return changes_; }

  // The judge of the story: its last turn is the one the city stands at. Nothing when so.
  std::optional<FigureDrift> drift() const;

 private:
  // After every action: the outlook read again, and the story checked in the checking builds.
  void changed(const char* action);
  // Room in the story for one more turn, taken before the turn is played.
  void room_for_a_turn();
  // The story's entry for the turn the city now stands at, which brought `revenue`; room for
  // it was taken before the turn.
  void record_turn(int revenue);
  // The city as it stands is the saved one.
  void mark();
  // Whether the city differs from the mark, by what a save would write.
  bool differs_from_mark() const;

  CityHistory::Limits limits;
  // The history goes before the city it changes.
  std::unique_ptr<City> city_;
  std::unique_ptr<CityHistory> history;
  City::Outlook outlook_{0, 0};
  City::NextTurn next_{0, 0};
  std::vector<TurnFigures> turns_;
  std::uint64_t changes_ = 0;
  // The saved city's figures, to tell it from the city quickly, and its fingerprint.
  struct Mark {
    std::array<int, 5> figures{};
    std::uint64_t fingerprint = 0;
  };
  // The turn, the budget and the city's totals, as the status shows them.
  static std::array<int, 5> figures_of(const City& city);
  Mark mark_;
  bool unsaved_ = false;
};
