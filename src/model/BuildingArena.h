#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "Building.h"
#include "BuildingKind.h"

class City;

// Where the buildings of one city live: one block of memory with a slot for every cell, in the
// order of the grid, and the kind made in each.
//
// A pass over the grid then walks memory straight through instead of visiting a million scattered
// allocations, and the whole city is released at once. The kinds let the city tell what stands
// where without asking the building.
//
// The slots keep the order of the grid, so a cell's slot is found by arithmetic alone and no
// table of cells is needed: the building in cell c stands in slot c + 1, which is its handle,
// and slot 0 holds what every building reaches through the arena (its city). A full city
// needs a slot for every cell anyway, and a table of handles would cost 4 bytes a cell, and a
// lookup on every visit, for nothing. The kinds' codes follow the slots in the same block.
class BuildingArena {
 public:
  // Room for a building of any kind, as the table of kinds sets it.
  static constexpr std::size_t SLOT_SIZE = BuildingKind::SLOT_SIZE;
  static constexpr std::size_t SLOT_ALIGNMENT = BuildingKind::SLOT_ALIGNMENT;
  // The most cells an arena holds: each building's handle must fit in its word.
  static constexpr std::size_t MAX_CELLS = Building::MAX_HANDLE;

  // Room for `cells` cells, all empty; std::bad_alloc when the memory left cannot hold them.
  explicit BuildingArena(std::size_t cells);
  BuildingArena(const BuildingArena&) = delete;
  BuildingArena& operator=(const BuildingArena&) = delete;
  // Releases the block with every building still in it.
  ~BuildingArena();

  std::size_t size() const { return cells; }

  // The building in the cell, or null when it is empty.
  Building* at(std::size_t cell) const { return code_at(cell) != 0 ? building_in(cell) : nullptr; }
  // Asks the processor to start fetching the cell's slot. Only a hint: it changes nothing.
  void prefetch(std::size_t cell) const {
#if defined(__GNUC__)
    __builtin_prefetch(slot(cell));
#else
    (void)cell;
#endif
  }
  // The type code of the building in the cell, 0 when it is empty.
  std::uint8_t code_at(std::size_t cell) const {
    return codes[handle_of(cell)];
  }
  // The kind of the building in the cell, or null when it is empty.
  const BuildingKind* kind_at(std::size_t cell) const {
    const std::uint8_t code = code_at(cell);
    return code != 0 ? &BuildingKind::of(static_cast<Building::Type>(code)) : nullptr;
  }
  // The type codes of the buildings that the building in an occupied cell holds in its four
  // slots, 0 for a free one: what stands around it, as far as its links say, read without
  // visiting a neighbour.
  std::array<std::uint8_t, Building::NEIGHBOR_SLOTS> codes_around(std::size_t cell) const {
    const Building& building = *building_in(cell);
    std::array<std::uint8_t, Building::NEIGHBOR_SLOTS> around{};
    for (std::size_t slot = 0; slot < Building::NEIGHBOR_SLOTS; ++slot) {
      around[slot] = codes[building.neighbors[slot]];
    }
    return around;
  }

  // Makes a building of the given kind in an empty cell, in the city given (the same for every
  // building of the arena). Inline: a large city makes a million buildings.
  Building& make(std::size_t cell, const BuildingKind& kind, const City& city, int population) {
    header().city = &city;
    codes[handle_of(cell)] = static_cast<std::uint8_t>(kind.type);
    return kind.construct(slot(cell), Building::Place(handle_of(cell)), population);
  }
  // Loading: notes the kind that will stand in an empty cell (none when null), before its
  // building is made with make(). Until then the cell is neither empty nor built: only the
  // links and kinds of others may be read, such as those link() makes.
  void note(std::size_t cell, const BuildingKind* kind) {
    codes[handle_of(cell)] = kind != nullptr ? static_cast<std::uint8_t>(kind->type) : 0;
  }
  // Destroys the building in an occupied cell.
  void destroy(std::size_t cell);
  // Fills the slots of a building that has none filled yet with the buildings in the cells
  // given, in order. Loading links every building of a city this way: one call each instead of
  // one per link, and the neighbours' kinds are read from the arena, so no neighbour is asked
  // what it is. Inline: a large city links a million buildings.
  void link(std::size_t cell, std::span<const std::size_t> around) {
    Building& building = *building_in(cell);
    // Counted apart and stored once: the counts share their word with the building's handle.
    unsigned health = 0;
    unsigned gold_mines = 0;
    unsigned residential_slots = 0;
    std::size_t slot = 0;
    for (const std::size_t next : around.first(std::min(around.size(), Building::NEIGHBOR_SLOTS))) {
      const unsigned counted = COUNTED_AS[code_at(next)];
      building.neighbors[slot] = handle_of(next);
      health += counted & HEALTH_BIT;
      gold_mines += (counted & GOLD_MINE_BIT) != 0 ? 1 : 0;
      residential_slots |= ((counted & RESIDENTIAL_BIT) != 0 ? 1u : 0u) << slot;
      ++slot;
    }
    building.health = health;
    building.gold_mines = gold_mines;
    building.residential_slots = residential_slots;
  }
  // Makes the home in an occupied cell again, with this population taken as given, linked to
  // the same neighbours in the same slots.
  Building& remake(std::size_t cell, int population);

 private:
  static_assert(SLOT_SIZE % SLOT_ALIGNMENT == 0,
                "the slots' size is not a whole number of their alignment: every slot after the "
                "first would be misaligned");
  static_assert(sizeof(Building::ArenaHeader) <= SLOT_SIZE,
                "the arena's header does not fit in its first slot");

  // How a neighbour of each code is counted, read by code: on a large city the kinds come in no
  // order a processor could predict, so a loaded building's counts are added up, not branched on.
  static constexpr unsigned HEALTH_BIT = 1;
  static constexpr unsigned GOLD_MINE_BIT = 2;
  static constexpr unsigned RESIDENTIAL_BIT = 4;
  static constexpr std::array<unsigned, Building::TYPE_COUNT + 1> COUNTED_AS = [] {
    std::array<unsigned, Building::TYPE_COUNT + 1> counted{};
    for (const KindFacts& kind : KindFacts::ALL) {
      counted[kind.type] = (kind.category == Building::HEALTH ? HEALTH_BIT : 0) |
                           (kind.type == Building::GOLD_MINE ? GOLD_MINE_BIT : 0) |
                           (kind.category == Building::RESIDENTIAL ? RESIDENTIAL_BIT : 0);
    }
    return counted;
  }();

  static Building::Handle handle_of(std::size_t cell) {
    return static_cast<Building::Handle>(cell + 1);
  }
  std::byte* slot(std::size_t cell) const {
    return block + (cell + 1) * SLOT_SIZE;
  }
  Building* building_in(std::size_t cell) const {
    return std::launder(reinterpret_cast<Building*>(slot(cell)));
  }
  Building::ArenaHeader& header() const {
    return *std::launder(reinterpret_cast<Building::ArenaHeader*>(block));
  }

  std::size_t cells;
  // The block and its size; `mapped` when it was asked of the system directly.
  std::size_t block_size;
  bool mapped;
  std::byte* block;
  // The type code of the building in each slot, after the slots: 0 for an empty cell, and for
  // slot 0, so that a free slot of a building, which holds handle 0, reads as no building.
  std::uint8_t* codes;
};
