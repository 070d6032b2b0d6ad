#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "Building.h"

// Where the buildings of one city live: one block of memory with a slot for every cell, in the
// order of the grid. A pass over the grid then walks memory straight through instead of
// visiting a million scattered allocations, and the whole city is released at once.
class BuildingArena {
 public:
  // Room for a building of any kind; every kind is checked against it when it is made.
  static constexpr std::size_t SLOT_SIZE = 56;
  static constexpr std::size_t SLOT_ALIGNMENT = 8;

  explicit BuildingArena(std::size_t cells);
  BuildingArena(const BuildingArena&) = delete;
  BuildingArena& operator=(const BuildingArena&) = delete;
  // Destroys the buildings that are left, then releases the block.
  ~BuildingArena();

  std::size_t size() const { return occupied.size(); }

  // The building in the cell, or null when it is empty.
  Building* at(std::size_t cell) const {
    return occupied[cell] ? std::launder(reinterpret_cast<Building*>(slot(cell))) : nullptr;
  }

  // Makes a building of the given kind in an empty cell.
  template <typename Kind, typename... Arguments>
  Kind& make(std::size_t cell, Arguments&&... arguments) {
    static_assert(sizeof(Kind) <= SLOT_SIZE && alignof(Kind) <= SLOT_ALIGNMENT,
                  "a kind of building outgrew the arena's slots");
    Kind* made = ::new (slot(cell)) Kind(std::forward<Arguments>(arguments)...);
    occupied[cell] = true;
    return *made;
  }

  // Destroys the building in an occupied cell.
  void destroy(std::size_t cell);

 private:
  static_assert(SLOT_SIZE % SLOT_ALIGNMENT == 0);
  std::byte* slot(std::size_t cell) const { return block + cell * SLOT_SIZE; }

  std::size_t block_size;
  std::size_t block_alignment;
  std::byte* block;
  std::vector<std::uint8_t> occupied;
};
