#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct BuildingKind;
class City;

// A building on the grid. It sees the city-wide totals through a read-only view of its city and
// its up to four orthogonal neighbours through slots the city keeps filled in both directions.
class Building {
 public:
  enum Type { CLINIC = 1, HOSPITAL = 2, SILVER_MINE = 3, GOLD_MINE = 4, HOUSE = 5, APARTMENT = 6 };
  enum Category : std::uint8_t { HEALTH = 0, REVENUE = 1, RESIDENTIAL = 2 };

  static constexpr int NEIGHBOR_SLOTS = 4;

  explicit Building(const City& city) : city(city) {}
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;
  virtual ~Building() = default;

  virtual Type get_type() const = 0;
  virtual Category get_category() const = 0;
  virtual int get_cost() const = 0;
  virtual std::string get_long_information() const = 0;
  virtual std::string get_short_information() const = 0;
  virtual int get_revenue() const { return 0; }
  virtual int get_population() const { return 0; }
  virtual int get_max_population() const { return 0; }
  virtual int get_population_growth() const { return 0; }
  virtual int get_population_growth_rate_contribution() const { return 0; }
  virtual void increase_population(int /*delta*/) {}

  // Takes the first free slot; false when all four are taken. Does not look for duplicates.
  bool register_neighboring_building(Building* other);
  // The same, told the neighbour's kind by the city, which knows what stands in every cell:
  // linking a whole loaded city then never has to ask a million neighbours what they are.
  bool register_neighboring_building(Building* other, const BuildingKind& kind);
  // Frees the first slot holding `other`; false when no slot holds it.
  bool deregister_neighboring_building(Building* other);

  int number_neighboring_health_buildings() const { return health_neighbors; }
  int number_neighboring_residential_buildings() const { return residential_neighbors; }
  int number_neighboring_gold_mines() const { return gold_mine_neighbors; }
  int number_neighboring_population() const;

  // The slots as they stand, gaps included: a slot's index says nothing about direction.
  const std::array<Building*, NEIGHBOR_SLOTS>& get_neighboring_buildings() const {
    return neighboring_buildings;
  }

 protected:
  const City& city;

 private:
  // Notes a neighbour of this kind coming into (step 1) or leaving (step -1) a slot.
  void count_neighbor(std::size_t slot, const BuildingKind& kind, int step);

  std::array<Building*, NEIGHBOR_SLOTS> neighboring_buildings{};
  // The neighbours counted by kind as they are registered and deregistered, since a building
  // never changes its kind. Every turn asks every building for them, and asking the neighbours
  // instead would visit buildings that lie far apart in memory on a large grid.
  std::uint8_t health_neighbors = 0;
  std::uint8_t residential_neighbors = 0;
  std::uint8_t gold_mine_neighbors = 0;
  // Bit i is set while slot i holds a residential building, the only kind with inhabitants.
  std::uint8_t residential_slots = 0;
};
