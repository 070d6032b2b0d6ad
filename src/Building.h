#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class City;

// A building on the grid. It sees the city-wide totals through a read-only view of its city and
// its up to four orthogonal neighbours through slots the city keeps filled in both directions.
//
// A building owns nothing beyond its own fields: it lives in a slot of its city's arena, and when
// the city goes, the arena releases all of them without running their destructors. A kind must
// therefore hold nothing that needs one (a string, a container); the leak checker of the test
// build reports one that does.
class Building {
 public:
  enum Type : int {
    CLINIC = 1,
    HOSPITAL = 2,
    SILVER_MINE = 3,
    GOLD_MINE = 4,
    HOUSE = 5,
    APARTMENT = 6
  };
  // The codes run from 1 to the last one: a new kind takes the next code and is named here.
  static constexpr std::size_t TYPE_COUNT = APARTMENT;
  enum Category : std::uint8_t { HEALTH = 0, REVENUE = 1, RESIDENTIAL = 2 };

  static constexpr std::size_t NEIGHBOR_SLOTS = 4;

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

  // A neighbour as the city knows it: the building, and the code and category of its kind.
  struct Neighbor {
    Building* building;
    Type type;
    Category category;
  };

  // Takes the first free slot; false when all four are taken. Does not look for duplicates.
  bool register_neighboring_building(Building* other);
  // Fills the slots of a building that has none filled yet with the neighbours given, in
  // order. Loading links every building of a city this way: one call each instead of one per
  // link, and the neighbours' kinds come from the city, which knows what stands in every cell,
  // so no neighbour is asked what it is.
  void register_neighboring_buildings(std::span<const Neighbor> neighbors);
  // Frees the first slot holding `other`; false when no slot holds it.
  [[nodiscard]] bool deregister_neighboring_building(Building* other);

  int number_neighboring_health_buildings() const { return counts.health; }
  int number_neighboring_residential_buildings() const { return counts.residential; }
  int number_neighboring_gold_mines() const { return counts.gold_mines; }
  int number_neighboring_population() const;

  // The slots as they stand, gaps included: a slot's index says nothing about direction.
  const std::array<Building*, NEIGHBOR_SLOTS>& get_neighboring_buildings() const {
    return neighboring_buildings;
  }

 protected:
  const City& city;

 private:
  // The neighbours counted by kind as they are registered and deregistered, since a building
  // never changes its kind. Every turn asks every building for them, and asking the neighbours
  // instead would visit buildings that lie far apart in memory on a large grid.
  struct Counts {
    std::uint8_t health = 0;
    std::uint8_t residential = 0;
    std::uint8_t gold_mines = 0;
    // Bit i is set while slot i holds a residential building, the only kind with inhabitants.
    std::uint8_t residential_slots = 0;

    // Notes a neighbour of this kind coming into (step 1) or leaving (step -1) a slot.
    void note(std::size_t slot, Type type, Category category, int step);
  };

  std::array<Building*, NEIGHBOR_SLOTS> neighboring_buildings{};
  Counts counts;
};
