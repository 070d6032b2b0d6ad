#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "CityForecast.h"
#include "CityGrid.h"
#include "CityOutlook.h"
#include "CityTotals.h"
#include "Coordinates.h"
#include "FigureCheck.h"
#include "HomeChanges.h"
#include "Saturation.h"

// The city: a square grid of cells, each empty or holding one building it owns, with the
// budget, the turn counter and the city-wide totals that its buildings read.
//
// The city builds and demolishes, keeping its running totals current. Its other jobs are units
// of their own that work on its parts: the grid and its links (CityGrid), the totals
// (CityTotals), what the next turn will bring (CityForecast), the turn's pass (CityTurn), the
// judge of the running figures (CityRecount), taking actions back (CityUndo), loading a city
// cell by cell (CityLoader), and an action tried and taken back (CityTrial).
class City {
 public:
  using Coordinates = ::Coordinates;

  static constexpr int STARTING_BUDGET = 150;
  static constexpr int FIRST_TURN = 1;
  // The largest side a saved city may have: even a full city of Apartments keeps its
  // population total within 32 bits.
  static constexpr int MAX_LOADED_GRID_SIZE = CityGrid::MAX_SIDE;
  static_assert(std::size_t{MAX_LOADED_GRID_SIZE} * MAX_LOADED_GRID_SIZE <=
                    BuildingArena::MAX_CELLS,
                "the largest city that loads has more cells than an arena can hold");

  // A new, empty city, from 1 to MAX_LOADED_GRID_SIZE cells a side.
  explicit City(int grid_size);
  City(const City&) = delete;
  City& operator=(const City&) = delete;

  int get_turn() const { return turn; }
  int get_budget() const { return budget; }
  int get_grid_size() const { return grid.side(); }

  // The building at the position; null for an empty cell or a position outside the grid. Only
  // the city changes its buildings, so that its totals stay current.
  const Building* get_at(const Coordinates& at) const { return grid.at(at); }
  const Building* get_at(int x, int y) const { return get_at(Coordinates{x, y}); }
  // The kind of the building at the position, read without asking the building; null where
  // get_at gives null.
  const BuildingKind* get_kind_at(const Coordinates& at) const { return grid.kind_at(at); }
  const BuildingKind* get_kind_at(int x, int y) const { return get_kind_at(Coordinates{x, y}); }
  bool is_empty_at(const Coordinates& at) const { return get_at(at) == nullptr; }
  bool is_empty_at(int x, int y) const { return is_empty_at(Coordinates{x, y}); }
  bool is_inside(const Coordinates& at) const { return grid.is_inside(at); }

  bool can_construct(Building::Type type) const;
  bool can_construct(Building::Type type, const Coordinates& at) const;
  bool can_construct(Building::Type type, int x, int y) const {
    return can_construct(type, Coordinates{x, y});
  }

  [[nodiscard]] bool construct_at(Building::Type type, const Coordinates& at);
  [[nodiscard]] bool demolish_at(const Coordinates& at);
  void move_to_next_turn();
  // A turn that also notes, in `changes`, the homes whose population it changed, with what
  // each held before. All the room that needs is taken before anything changes, so a turn that
  // runs out of memory changes nothing.
  void move_to_next_turn(HomeChanges& changes);

  // City-wide totals, each the sum of one figure over every building. Buildings read the
  // population and the growth rate inside their own figures.
  int get_population() const { return saturate(totals.sums.population); }
  int get_population_growth_rate() const { return saturate(totals.sums.population_growth_rate); }
  int get_max_population() const { return saturate(totals.sums.max_population); }
  int get_revenue() const;
  int get_population_growth() const;

  // What the next turn will bring, as far as the city stands now: the revenue, and the growth
  // of all homes before it is limited to keep populations at 0 or more (CityForecast).
  using Outlook = ::CityOutlook;
  Outlook get_outlook() const;
  // What the next turn will really do: the change of the city's population with every home
  // held between 0 and its maximum, and of the budget once the revenue is added.
  using NextTurn = ::CityNextTurn;
  NextTurn get_next_turn() const;
  // The sums behind the figures and the homes by what decides their growth, from the running
  // totals (CityForecast); nothing where the outlook is read building by building instead.
  std::optional<CityRunningSums> running_sums() const;

  // The figures the status shows, read together: the budget, the totals, and what the next turn
  // will bring (where it is known: see CityTrial).
  struct Figures {
    int budget = 0;
    int population = 0;
    int max_population = 0;
    int growth_rate = 0;
    std::optional<Outlook> outlook;
    bool operator==(const Figures&) const = default;
  };

  // The judge's verdict on the running figures (CityRecount): the first that differs from its
  // recount from the buildings alone; nothing when all agree. The checking builds (FigureCheck.h)
  // ask it after every change to the city and stop at a difference; in a city of more than
  // CHECKED_CELLS cells, after a build or a demolition only once in so many, so that a check
  // costs about what a recount of that many cells does.
  std::optional<FigureDrift> drift() const;
  static constexpr std::size_t CHECKED_CELLS = 40'000;
  // The city as a save keeps it, summed up in one number (CityRecount).
  std::uint64_t fingerprint() const;

 private:
  // The units that take actions back, load a city and try an action work on its parts.
  friend class CityUndo;
  friend class CityLoader;
  friend class CityTrial;

  City(int grid_size, int budget, int turn);

  // Makes a building at an empty cell, linked to its neighbours, keeping the totals current.
  Building& place_at(const BuildingKind& kind, const Coordinates& at, int population);
  // Its inverse: takes the building out of an occupied cell, unlinked from its neighbours,
  // keeping the totals current.
  void remove_at(const Coordinates& at);
  // Makes a change at a cell while keeping the totals current: the figures of the building
  // there and of its neighbours go out before the change and come back in after it.
  template <typename Change>
  void change_at(const Coordinates& at, Change change);
  // The budget and the turn once a turn's pass has collected `revenue`.
  void end_turn(std::int64_t revenue);
  // In the checking builds, after a change: stops the game if a running figure drifted.
  // `whole_city` for a change that visits every building anyway (a load, a turn).
  void checked(const char* action, const Coordinates& at, bool whole_city);

  CityGrid grid;
  int budget;
  int turn;
  CityTotals totals;
  // The cells whose recount the checking builds have put off since the last check.
  std::size_t unchecked_cells = 0;
};
