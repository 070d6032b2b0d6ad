#pragma once

#include <array>
#include <cstdint>
#include <string>

class City;

// A building on the grid. It sees the city-wide totals through its city and its up to four
// orthogonal neighbours through slots the city keeps filled in both directions.
class Building {
 public:
  enum Type { CLINIC = 1, HOSPITAL = 2, SILVER_MINE = 3, GOLD_MINE = 4, HOUSE = 5, APARTMENT = 6 };
  enum Category : std::uint8_t { HEALTH = 0, REVENUE = 1, RESIDENTIAL = 2 };

  static constexpr int NEIGHBOR_SLOTS = 4;

  explicit Building(City& city);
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
  // Frees the first slot holding `other`; false when no slot holds it.
  bool deregister_neighboring_building(Building* other);

  int number_neighboring_health_buildings() const;
  int number_neighboring_residential_buildings() const;
  int number_neighboring_population() const;
  int number_neighboring_gold_mines() const;

  // The slots as they stand, gaps included: a slot's index says nothing about direction.
  const std::array<Building*, NEIGHBOR_SLOTS>& get_neighboring_buildings() const {
    return neighboring_buildings;
  }

 protected:
  City& city;

 private:
  // The kind of the building in each slot, noted when it is registered. A building never
  // changes its kind, so the counts read these instead of calling on the neighbours, whose
  // memory lies far apart on a large grid (a turn counts the neighbours of every building).
  struct NeighborKind {
    Category category = HEALTH;
    bool is_gold_mine = false;
  };

  template <typename Matches>
  int count_neighbors(Matches matches) const;

  std::array<Building*, NEIGHBOR_SLOTS> neighboring_buildings{};
  std::array<NeighborKind, NEIGHBOR_SLOTS> neighbor_kinds{};
};
