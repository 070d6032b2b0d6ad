#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The yardstick of the benchmarks: a saved city on plain arrays, one entry per cell in the order
// of the save file, with the least work each action needs. It loads, plays turns, works out the
// seven status figures and saves as the game does, with the same results (the benchmark checks
// that), but knows nothing of buildings as objects, of construction or of the player. Figures
// are worked out in 64 bits and saturated to 32, as the game's are.
class FlatCity {
 public:
  // The seven figures of the status display, in its order.
  struct Status {
    int turn = 0;
    int budget = 0;
    int revenue = 0;
    int max_population = 0;
    int population = 0;
    int population_change = 0;
    int growth_rate = 0;
    bool operator==(const Status&) const = default;
  };

  // Reads a save file; an empty string when it worked, else what is wrong with it.
  std::string load(const std::string& file);
  void move_to_next_turn();
  Status status() const;
  // Writes a save file as the game does: a temporary file beside it, flushed to the disk, then
  // renamed over it. An empty string when it worked, else why it did not.
  std::string save(const std::string& file) const;

 private:
  enum Kind : std::uint8_t { EMPTY, CLINIC, HOSPITAL, SILVER_MINE, GOLD_MINE, HOUSE, APARTMENT };

  // The city's population and growth rate, in one pass.
  struct Totals {
    int population = 0;
    int growth_rate = 0;
  };
  Totals totals() const;
  int revenue(int population) const;
  // What the cell earns when it is a mine, else 0.
  int mine_revenue(std::size_t cell, int population) const;
  int max_population(std::size_t cell) const;
  int growth(std::size_t cell, int growth_rate) const;

  int side = 0;
  int budget = 0;
  int turn = 0;
  // Per cell, column by column. The neighbour counts never change, since nothing is built.
  std::vector<Kind> kinds;
  std::vector<std::int32_t> populations;
  std::vector<std::uint8_t> health_neighbours;
  std::vector<std::uint8_t> gold_neighbours;
  std::vector<std::uint8_t> home_neighbours;
};
