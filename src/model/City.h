#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "CityOutlook.h"
#include "Coordinates.h"
#include "FigureCheck.h"
#include "HomeChanges.h"
#include "HomeQuotas.h"
#include "Saturation.h"

// The city: a square grid of cells, each empty or holding one building it owns, with the
// budget, the turn counter and the city-wide totals that its buildings read.
class City {
 public:
  using Coordinates = ::Coordinates;

  static constexpr int STARTING_BUDGET = 150;
  static constexpr int FIRST_TURN = 1;
  // The largest side a saved city may have: even a full city of Apartments keeps its
  // population total within 32 bits.
  static constexpr int MAX_LOADED_GRID_SIZE = 1000;
  static_assert(std::size_t{MAX_LOADED_GRID_SIZE} * MAX_LOADED_GRID_SIZE <=
                    BuildingArena::MAX_CELLS,
                "the largest city that loads has more cells than an arena can hold");

  // A new, empty city, from 1 to MAX_LOADED_GRID_SIZE cells a side.
  explicit City(int grid_size);
  City(const City&) = delete;
  City& operator=(const City&) = delete;

  // Rebuilds a city cell by cell, in the order of a saved city: column by column, each from its
  // first row to its last. The city is handed over once every cell is in place, with every link
  // between neighbours made and every total current.
  //
  // The city's memory is written in one pass, as the file is read. A cell's kind is noted as it
  // comes; once the column after it is known too, a column's buildings are made in their slots,
  // each linked to its neighbours and counted in the totals at once, while it is in the
  // processor's cache. They are made kind by kind, so that each call goes where the one before
  // it went, which the processor foresees.
  class Restorer {
   public:
    // A grid of 1 to MAX_LOADED_GRID_SIZE cells a side.
    Restorer(int grid_size, int budget, int turn);

    // The next cell: empty when `kind` is null, otherwise a building of that kind; only
    // residential kinds keep the population, which is taken as given. Nothing once every cell
    // is placed. Inline: a large city places a million cells.
    void place_next(const BuildingKind* kind, int population) {
      if (cell == cells) {
        return;
      }
      city->buildings.note(cell, kind);
      populations[waiting] = population;
      waiting = waiting + 1 == 2 * column ? 0 : waiting + 1;
      if (++cell == column_end) {
        end_column();
      }
    }
    // The city, once every cell has been placed; null before that.
    [[nodiscard]] std::unique_ptr<City> finish();

   private:
    // Makes the column before the one just placed, now that both its sides are known.
    void end_column();

    std::unique_ptr<City> city;
    std::size_t column;
    // Room to sort a column's buildings in, and the populations of the last two columns read,
    // column by column: taken once for every column.
    std::unique_ptr<std::uint32_t[]> by_kind;
    std::unique_ptr<int[]> populations;
    std::size_t waiting = 0;
    // The next cell to place, where its column ends, and where the grid ends.
    std::size_t cell = 0;
    std::size_t column_end;
    std::size_t cells;
    // The column of the next cell.
    int x = 0;
  };

  int get_turn() const { return turn; }
  int get_budget() const { return budget; }
  int get_grid_size() const { return grid_size; }

  // The building at the position; null for an empty cell or a position outside the grid. Only
  // the city changes its buildings, so that its totals stay current.
  const Building* get_at(const Coordinates& at) const { return building_at(at); }
  const Building* get_at(int x, int y) const { return get_at(Coordinates{x, y}); }
  // The kind of the building at the position, read without asking the building; null where
  // get_at gives null.
  const BuildingKind* get_kind_at(const Coordinates& at) const {
    return is_inside(at) ? buildings.kind_at(cell_of(at)) : nullptr;
  }
  const BuildingKind* get_kind_at(int x, int y) const { return get_kind_at(Coordinates{x, y}); }
  bool is_empty_at(const Coordinates& at) const { return get_at(at) == nullptr; }
  bool is_empty_at(int x, int y) const { return is_empty_at(Coordinates{x, y}); }
  bool is_inside(const Coordinates& at) const {
    return at.x >= 0 && at.x < grid_size && at.y >= 0 && at.y < grid_size;
  }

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

  // Taking actions back. A building of the kind, with the population (for a home) taken as
  // given, in an empty cell, and nothing charged for it; false when the cell is not empty.
  [[nodiscard]] bool restore_at(const BuildingKind& kind, const Coordinates& at, int population);
  // Each home the turn that noted `changes` changed gets back what it held before: the city
  // stands where that turn left it.
  void restore_populations(const HomeChanges& changes);
  void restore_budget_and_turn(int budget, int turn) {
    this->budget = budget;
    this->turn = turn;
  }

  // City-wide totals, each the sum of one figure over every building. Buildings read the
  // population and the growth rate inside their own figures.
  int get_population() const { return saturate(totals.population); }
  int get_population_growth_rate() const { return saturate(totals.population_growth_rate); }
  int get_max_population() const { return saturate(totals.max_population); }
  int get_revenue() const;
  int get_population_growth() const;

  // What the next turn will bring, as far as the city stands now: the revenue, and the growth
  // of all homes before it is limited to keep populations at 0 or more. Worked out from running
  // figures the city keeps, without visiting its buildings, except in a city that holds
  // populations far outside what play makes, or so large that some mines earn at the 32-bit
  // limit and others not.
  using Outlook = ::CityOutlook;
  Outlook get_outlook() const;

  // What the next turn will really do: the change of the city's population with every home
  // held between 0 and its maximum (an empty home beside a Gold Mine loses nobody), and the
  // change of the budget once the revenue is added. Worked out from the running figures, like
  // the outlook, and building by building where the outlook is too; changes nothing.
  struct NextTurn {
    std::int64_t population_change;
    std::int64_t budget_change;
  };
  NextTurn get_next_turn() const;
  // What one building brings the city, as its own rules reckon it with its neighbours: its part
  // of the growth rate, its room for inhabitants and the inhabitants in it, its growth at the
  // next turn, and what it earns at the next turn.
  struct Yield {
    int growth_rate_contribution = 0;
    int max_population = 0;
    int population = 0;
    int population_growth = 0;
    int revenue = 0;
    bool operator==(const Yield&) const = default;
  };
  // What a building of this kind would bring if it were built at the cell now, with the
  // neighbours it would have there: the kind's own class answers, on a building made apart from
  // the city that knows its neighbours while they do not know it, and is gone before this
  // returns. The city is left exactly as it was. The cell must be inside the city.
  Yield preview(const BuildingKind& kind, const Coordinates& at) const;
  // What the building at the cell brings now, which demolishing it takes away; nothing for an
  // empty cell.
  Yield yield_at(const Coordinates& at) const;

  // The figures the status shows, read together: the budget, the totals, and what the next turn
  // will bring (where it is known, below).
  struct Figures {
    int budget = 0;
    int population = 0;
    int max_population = 0;
    int growth_rate = 0;
    std::optional<Outlook> outlook;
    bool operator==(const Figures&) const = default;
  };
  Figures get_figures() const {
    return {budget, get_population(), get_max_population(), get_population_growth_rate(),
            get_outlook()};
  }
  // What the figures would be after a build of the kind at the cell, or after the demolition of
  // the building there, for a front end that shows them before the player acts. The city makes
  // the change by its own rules, reads its figures and takes the change back by its exact
  // inverse before it returns: every building, every running figure and every byte a save
  // writes are as they were. Neither needs memory, since the arena keeps a slot for every cell.
  // No history sees the trial, and no check runs for it: the recount after the city's next real
  // action judges what it left. The outlook is read as after an action, except that on a city
  // of more than CHECKED_CELLS cells whose running figures cannot give it, it is left unknown:
  // a preview never visits every building of a large city.
  //
  // A build needs an empty cell inside the city; it is tried even where the budget cannot pay
  // for it, and the budget it gives may then be below 0. A demolition needs a building.
  Figures figures_after_construct(const BuildingKind& kind, const Coordinates& at);
  Figures figures_after_demolish(const Coordinates& at);

  // The judge of the running figures: each recounted from the buildings alone (the totals, the
  // buildings of each kind, what homes give the mines beside them, the homes' quotas and pulls,
  // each building's count of its neighbours, and the outlook and next turn against the turn's
  // own pass), and the first that differs. Nothing when all
  // agree, or when there is no memory for the recount. The checking builds (FigureCheck.h) run
  // it after every change to the city and stop at a difference; in a city of more than
  // CHECKED_CELLS cells, after a build or a demolition only once in so many, so that a check
  // costs about what a recount of that many cells does.
  std::optional<FigureDrift> drift() const;
  static constexpr std::size_t CHECKED_CELLS = 40'000;
  // The city as a save keeps it (its size, budget, turn, and every cell's kind and population),
  // summed up in one number: two cities that a save would tell apart almost surely differ in it.
  std::uint64_t fingerprint() const;

 private:
  // The figures that each building's own state and its neighbours decide, summed exactly over
  // all buildings. Every change to the city takes out the figures of the buildings it touches
  // and puts them back afterwards, so the sums are always current. None of these figures reads
  // a city total, so no change ripples further.
  //
  // The outlook follows from them too. A mine earns its factor times the city's population and
  // its neighbours' population, so the revenue is the population times the sum of the mines'
  // factors, plus each home's population times the factors of the mines beside it. The growth
  // of the homes is kept in `quotas`.
  //
  // The first of them are sums of each building's own figures.
  struct BuildingSums {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
    std::int64_t max_population = 0;
    // The number of buildings of each kind, by code.
    std::array<std::int64_t, Building::TYPE_COUNT + 1> mines{};

    BuildingSums& operator+=(const BuildingSums& more);
  };
  struct Totals : BuildingSums {
    // The sum over homes of population times the factors of the mines beside it.
    std::int64_t served = 0;
    // Homes whose population or quota lies outside what play makes: none of their figures is
    // in `quotas` or `served`, and while there are any, the outlook is summed building by
    // building.
    std::int64_t odd_homes = 0;
    HomeQuotas quotas;
  };

  // Adds (step 1) or takes out (step -1) the figures of the building in the cell: the sums of
  // its own figures to `sums`, which are the totals' own but for a loaded column.
  void count(std::size_t cell, const Building& building, int step);
  void count(BuildingSums& sums, std::size_t cell, const Building& building, int step);
  // A home with this population and maximum, beside mines of these factors, comes or goes in
  // `served`, `quotas` and `odd_homes`.
  void count_home(const Building& home, int population, int max_population, int mine_factor,
                  int step);
  // The sum of the factors of the mines that the building in the cell holds as neighbours.
  int mine_factor_around(std::size_t cell) const;
  // The outlook and the next turn from the running figures; nothing where the city must read
  // them building by building instead.
  std::optional<Outlook> running_outlook() const;
  std::optional<NextTurn> running_next_turn() const;
  // What the next turn does to the population and the budget, given the change of the one and
  // the revenue.
  NextTurn next_turn_of(std::int64_t population_change, int revenue) const;
  // The outlook, and the next turn, read building by building: the second in the turn's own
  // pass, which gives the first too.
  Outlook sum_outlook() const;
  struct SummedTurn {
    Outlook outlook;
    NextTurn next;
  };
  SummedTurn sum_next_turn() const;
  // In the checking builds, after a change: stops the game if a running figure drifted.
  // `whole_city` for a change that visits every building anyway (a load, a turn).
  void checked(const char* action, const Coordinates& at, bool whole_city);
  // The revenue from the running figures; nothing when some mines would earn at a limit.
  bool running_revenue(std::int64_t& revenue) const;
  // Makes a building at an empty cell, linked to its neighbours, keeping the totals current.
  Building& place_at(const BuildingKind& kind, const Coordinates& at, int population);
  // Its inverse: takes the building out of an occupied cell, unlinked from its neighbours,
  // keeping the totals current.
  void remove_at(const Coordinates& at);
  // The figures as a trial reads them (see figures_after_construct), the budget as it stands.
  Figures tried_figures() const;

  City(int grid_size, int budget, int turn);

  // Restoring: the buildings of a column whose cells and whose neighbours' cells are noted, made
  // with their populations (those of the column, from its first row), linked and counted.
  void make_restored_column(int x, std::span<std::uint32_t> by_kind,
                            std::span<const int> populations);

  // The growth of one home in a turn, worked out before any home grows.
  struct HomeGrowth {
    std::uint32_t cell;
    int growth;
  };
  static_assert(std::uint64_t{MAX_LOADED_GRID_SIZE} * MAX_LOADED_GRID_SIZE <= UINT32_MAX,
                "a cell of the largest city that loads does not fit in HomeGrowth::cell");
  // What a turn's growth changes in the totals that the buildings read: kept apart until every
  // building has read them.
  struct TotalsChange {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
  };

  // Every building's revenue and growth, read from the city as it stands (note_growth(cell,
  // growth) is told each growth), in one pass.
  template <typename Note>
  Outlook read_outlook(Note note_growth) const;
  // The growth of one column's homes applied, each noted in `changes` when it is not null.
  void apply_growth(std::span<const HomeGrowth> growth, TotalsChange& change, HomeChanges* changes);
  // The turn itself, for either of the public forms.
  void play_turn(HomeChanges* changes);
  // A home that a turn changed gets back what it held before.
  void restore_home(const HomeChanges::Home& changed);
  // The number of homes in the city.
  std::size_t homes() const;

  Building* building_at(const Coordinates& at) const {
    return is_inside(at) ? buildings.at(cell_of(at)) : nullptr;
  }
  // Column-major: all rows of column 0, then those of column 1, and so on.
  std::size_t cell_of(const Coordinates& at) const {
    return static_cast<std::size_t>(at.x) * static_cast<std::size_t>(grid_size) +
           static_cast<std::size_t>(at.y);
  }

  // Calls visit(building, cell) for the buildings next to a cell: left, right, above, below,
  // skipping positions off the grid and empty cells. Every link between neighbours is made and
  // broken in this order.
  template <typename Visit>
  void for_each_neighbor(const Coordinates& at, Visit visit) const;
  // Makes a change at a cell while keeping the totals current: the figures of the building
  // there and of its neighbours go out before the change and come back in after it.
  template <typename Change>
  void change_at(const Coordinates& at, Change change);
  // Calls visit(cell, building) for every building, column by column, kind by kind.
  template <typename Visit>
  void for_each_building(Visit visit) const;
  // Calls visit(cell, kind) for every cell of column x that is built, or noted to be, kind by
  // kind.
  template <typename Visit>
  void for_each_cell_in_column(int x, std::span<std::uint32_t> by_kind, Visit visit) const;

  BuildingArena buildings;
  int grid_size;
  int budget;
  int turn;
  Totals totals;
  // The cells whose recount the checking builds have put off since the last check.
  std::size_t unchecked_cells = 0;
};

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at);
