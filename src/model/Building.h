#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "KindRows.h"

// A building on the grid: the interface through which the city, the displays and its neighbours
// see it, and its links to the buildings beside it.

class City;
class BuildingArena;

// A kind's code, and a count of the kinds, from a row (expanded in the class below).
#define CITY_KIND_CODE(NAME, CLASS, CODE, ...) NAME = CODE,
#define CITY_KIND_ONE(...) +1

// A building on the grid. It sees the city-wide totals through a read-only view of its city and
// its up to four orthogonal neighbours through slots the city keeps filled in both directions.
//
// A building lives in a slot of its city's arena and is as small as it can be, for a large city
// holds a million of them: it keeps its neighbours as the numbers of their slots in the arena,
// not as pointers, and reaches its city through the arena's first slot, which it finds from its
// own slot's number. Only the arena makes buildings, since only a building in an arena can find
// its city and its neighbours.
//
// A building owns nothing beyond its own fields: when the city goes, the arena releases all of
// them without running their destructors. A kind must therefore hold nothing that needs one (a
// string, a container); the leak checker of the test build reports one that does.
class Building {
 public:
  // A kind's code: its number in the construction menu and in save files, named as its row
  // names it (KindRows.h).
  enum Type : int { CITY_KINDS(CITY_KIND_CODE) };
  // The number of kinds, and so the last code.
  static constexpr std::size_t TYPE_COUNT = 0 CITY_KINDS(CITY_KIND_ONE);
  enum Category : std::uint8_t { HEALTH = 0, REVENUE = 1, RESIDENTIAL = 2 };

  static constexpr std::size_t NEIGHBOR_SLOTS = 4;

  // The room a building of any kind takes in its arena, and its alignment. A million of them
  // make the largest city, so every byte here is a megabyte there: the part every kind shares
  // takes 28 bytes and leaves the rest for a home's population.
  static constexpr std::size_t SLOT_SIZE = 32;
  static constexpr std::size_t SLOT_ALIGNMENT = 8;

  // The number of a slot in an arena; 0, the arena's own first slot, stands for no building.
  using Handle = std::uint32_t;
  // The largest slot a building can stand in: its own slot's number shares a word with the
  // counts of its neighbours.
  static constexpr Handle MAX_HANDLE = (Handle{1} << 20) - 1;

  // Where a building is made: a slot of an arena, which only the arena gives out.
  class Place {
    friend class BuildingArena;
    explicit Place(Handle handle) : handle(handle) {}
    Handle handle;
    friend class Building;
  };

  explicit Building(Place place) : self(place.handle) {}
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

  // Takes the first free slot; false when all four are taken, or when the other building stands
  // in another arena. Does not look for duplicates.
  bool register_neighboring_building(Building* other);
  // Frees the first slot holding `other`; false when no slot holds it.
  [[nodiscard]] bool deregister_neighboring_building(Building* other);

  int number_neighboring_health_buildings() const { return health; }
  int number_neighboring_residential_buildings() const {
    // The number of bits set among four, looked up: not every processor counts them in one step.
    constexpr std::array<std::uint8_t, 1u << NEIGHBOR_SLOTS> BITS_SET{0, 1, 1, 2, 1, 2, 2, 3,
                                                                      1, 2, 2, 3, 2, 3, 3, 4};
    return BITS_SET[residential_slots];
  }
  int number_neighboring_gold_mines() const { return gold_mines; }
  int number_neighboring_population() const;

  // The slots as they stand, gaps included: a slot's index says nothing about direction.
  std::array<Building*, NEIGHBOR_SLOTS> get_neighboring_buildings() const;

 protected:
  // The city this building stands in.
  const City& city() const { return *arena().city; }

 private:
  friend class BuildingArena;

  // What the first slot of an arena holds: the city of its buildings. Its buildings' handles
  // count slots from it.
  struct ArenaHeader {
    const City* city;
  };

  const ArenaHeader& arena() const;
  Building* at(Handle handle) const;
  // Notes a neighbour of this kind coming into (step 1) or leaving (step -1) a slot.
  void note(std::size_t slot, Type type, Category category, int step);

  std::array<Handle, NEIGHBOR_SLOTS> neighbors{};
  // The building's own slot, then its neighbours counted by kind as they are registered and
  // deregistered, since a building never changes its kind. Every turn asks every building for
  // them, and asking the neighbours instead would visit buildings that lie far apart in memory
  // on a large grid. All in one word: a building of a large city is worth every byte.
  Handle self : 20;
  // Bit i is set while slot i holds a residential building, the only kind with inhabitants:
  // their number is the number of bits set.
  std::uint32_t residential_slots : NEIGHBOR_SLOTS = 0;
  std::uint32_t health : 3 = 0;
  std::uint32_t gold_mines : 3 = 0;
};

#undef CITY_KIND_CODE
#undef CITY_KIND_ONE
