#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Building.h"

// The city: a square grid of cells, each empty or holding one building it owns, with the
// budget and the turn counter.
class City {
 public:
  struct Coordinates {
    int x;
    int y;
  };

  // What loading a saved city gives: the city, or no city and the reason in a few words.
  struct Loaded {
    std::unique_ptr<City> city;
    std::string error;
  };

  static constexpr int STARTING_BUDGET = 150;
  static constexpr int FIRST_TURN = 1;
  // The largest side a saved city may have: even a full city of Apartments keeps its
  // population total within 32 bits.
  static constexpr int MAX_LOADED_GRID_SIZE = 1000;

  // A new, empty city.
  explicit City(int grid_size);
  City(const City&) = delete;
  City& operator=(const City&) = delete;
  ~City();

  // Reads a saved city. A file that cannot be read, is cut short, holds anything other than
  // whole numbers within 32 bits, or gives a grid size outside 1 to MAX_LOADED_GRID_SIZE yields
  // no city. Anything after the last cell is ignored.
  static Loaded load(const std::string& filename);
  static Loaded from_text(std::string_view text);

  // Replaces the file with this city. The old file stays whole until the new one is complete,
  // so a failed save leaves whatever was there before. Empty when saved, otherwise the reason.
  std::string save(const std::string& filename) const;
  std::string to_text() const;

  int get_turn() const { return turn; }
  int get_budget() const { return budget; }
  int get_grid_size() const { return grid_size; }

  // The building at the position; null for an empty cell or a position outside the grid.
  Building* get_at(const Coordinates& at) const;
  Building* get_at(int x, int y) const { return get_at(Coordinates{x, y}); }
  bool is_empty_at(const Coordinates& at) const { return get_at(at) == nullptr; }
  bool is_empty_at(int x, int y) const { return is_empty_at(Coordinates{x, y}); }
  bool is_inside(const Coordinates& at) const;

  // The price of a kind of building; nullopt for a code that names none.
  static std::optional<int> get_price(Building::Type type);
  bool can_construct(Building::Type type) const;
  bool can_construct(Building::Type type, const Coordinates& at) const;
  bool can_construct(Building::Type type, int x, int y) const {
    return can_construct(type, Coordinates{x, y});
  }

  bool construct_at(Building::Type type, const Coordinates& at);
  bool demolish_at(const Coordinates& at);
  void move_to_next_turn();

  // City-wide totals, each the sum of one figure over every building.
  int get_revenue() const;
  int get_population() const;
  int get_max_population() const;
  int get_population_growth() const;
  int get_population_growth_rate() const;

  // Told by a residential building whenever its population changes.
  void population_changed() { forget_totals(); }

 private:
  // The city-wide totals are worked out once and kept until something they depend on changes
  // (a construction, a demolition, a load, a population change), so that a turn or a status
  // display costs time in proportion to the number of cells, not its square.
  // First the two totals that buildings read inside their own figures...
  struct Totals {
    int population;
    int population_growth_rate;
  };
  // ...then the three that read them, summed together in one pass over the grid.
  struct Figures {
    int revenue;
    int max_population;
    int population_growth;
  };

  City(int grid_size, int budget, int turn);
  static Loaded read(std::istream& source);
  void link_all_neighbors();

  // The steps of a turn: the revenue and every building's growth, both read from the city as
  // it stands before anyone grows; then the growth applied.
  int compute_revenue_and_growth(std::vector<int>& growth) const;
  void apply_growth(const std::vector<int>& growth);

  std::unique_ptr<Building>& cell(const Coordinates& at) { return grid[index_of(at)]; }
  std::size_t index_of(const Coordinates& at) const {
    return static_cast<std::size_t>(at.x) * static_cast<std::size_t>(grid_size) +
           static_cast<std::size_t>(at.y);
  }
  const Totals& get_totals() const;
  const Figures& get_figures() const;
  void forget_totals() {
    totals.reset();
    figures.reset();
  }
  // Visits the buildings next to a cell: left, right, above, below, skipping positions off the
  // grid and empty cells. Every link between neighbours is made and broken in this order.
  template <typename Visit>
  void for_each_neighbor(const Coordinates& at, Visit visit) const;

  // Calls visit(index in grid, building) for every building, in the order of the grid.
  template <typename Visit>
  void for_each_building(Visit visit) const;

  // Column-major: all rows of column 0, then those of column 1, and so on. Owns every building.
  std::vector<std::unique_ptr<Building>> grid;
  int grid_size;
  int budget;
  int turn;
  mutable std::optional<Totals> totals;
  mutable std::optional<Figures> figures;
};

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at);
