#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"

class City;

// Where the buildings of one city live: one block of memory with a slot for every cell, in the
// order of the grid. A pass over the grid then walks memory straight through instead of
// visiting a million scattered allocations, and the whole city is released at once. The arena
// also notes the kind it made in each cell, so that the city can tell what stands where
// without asking the building.
class BuildingArena {
 public:
  // Room for a building of any kind, as the table of kinds sets it.
  static constexpr std::size_t SLOT_SIZE = BuildingKind::SLOT_SIZE;
  static constexpr std::size_t SLOT_ALIGNMENT = BuildingKind::SLOT_ALIGNMENT;

  explicit BuildingArena(std::size_t cells);
  BuildingArena(const BuildingArena&) = delete;
  BuildingArena& operator=(const BuildingArena&) = delete;
  // Releases the block with every building still in it.
  ~BuildingArena();

  std::size_t size() const { return types.size(); }

  // The building in the cell, or null when it is empty.
  Building* at(std::size_t cell) const {
    return types[cell] != 0 ? std::launder(reinterpret_cast<Building*>(slot(cell))) : nullptr;
  }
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
    return types[cell];
  }
  // The kind of the building in the cell, or null when it is empty.
  const BuildingKind* kind_at(std::size_t cell) const {
    return types[cell] != 0 ? &BuildingKind::of(static_cast<Building::Type>(types[cell])) : nullptr;
  }

  // Makes a building of the given kind in an empty cell.
  Building& make(std::size_t cell, const BuildingKind& kind, const City& city, int population);
  // Destroys the building in an occupied cell.
  void destroy(std::size_t cell);

 private:
  static_assert(SLOT_SIZE % SLOT_ALIGNMENT == 0,
                "the slots' size is not a whole number of their alignment: every slot after the "
                "first would be misaligned");
  std::byte* slot(std::size_t cell) const {
    return block + cell * SLOT_SIZE;
  }

  std::size_t block_size;
  std::size_t block_alignment;
  std::byte* block;
  // The type code of the building in each cell, 0 for an empty one.
  std::vector<std::uint8_t> types;
};
