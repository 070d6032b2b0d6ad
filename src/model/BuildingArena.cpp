#include "BuildingArena.h"

#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Large blocks are laid out on the system's large pages where it offers them: a turn visits
// every building, and with small pages a large city costs a page-table walk for nearly each
// one, and a page fault every 4 KiB as it loads.
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

std::size_t round_up(std::size_t value, std::size_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

#if defined(__linux__)
// A block of whole large pages, aligned to one, asked of the system directly: it comes zeroed,
// and its pages are only cleared as they are first written, so a large city is loaded with one
// pass over its memory. Null when the system has no room for it.
std::byte* map_large_pages(std::size_t size) {
  // Mapped a page longer, then trimmed to the first large page boundary.
  void* mapped = ::mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = round_up(start, LARGE_PAGE);
  if (aligned > start) {
    ::munmap(mapped, aligned - start);
  }
  if (const std::size_t after = LARGE_PAGE - (aligned - start); after > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + size), after);
  }
  auto* block = reinterpret_cast<std::byte*>(aligned);
#if defined(MADV_HUGEPAGE)
  // Only a hint: where large pages are not available the block works the same.
  ::madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}
#endif

}  // namespace

BuildingArena::BuildingArena(std::size_t cells)
    : cells(cells), block_size((cells + 1) * SLOT_SIZE + cells + 1), mapped(false) {
  if (cells > MAX_CELLS) {
    throw std::bad_alloc();
  }
#if defined(__linux__)
  if (block_size >= LARGE_PAGE) {
    block_size = round_up(block_size, LARGE_PAGE);
    block = map_large_pages(block_size);
    if (block == nullptr) {
      throw std::bad_alloc();
    }
    mapped = true;
  }
#endif
  if (!mapped) {
    block = static_cast<std::byte*>(::operator new (block_size, std::align_val_t{SLOT_ALIGNMENT}));
  }
  codes = reinterpret_cast<std::uint8_t*>(block + (cells + 1) * SLOT_SIZE);
  if (!mapped) {
    std::memset(codes, 0, cells + 1);
  }
  ::new (block) Building::ArenaHeader{nullptr};
}

BuildingArena::~BuildingArena() {
  // Releasing the block ends every building in it at once. Their destructors are not run one by
  // one: a building owns nothing but its slot, so they have nothing to do, and a large city
  // would otherwise spend its last moments on a million empty calls.
#if defined(__linux__)
  if (mapped) {
    ::munmap(block, block_size);
    return;
  }
#endif
  ::operator delete (block, std::align_val_t{SLOT_ALIGNMENT});
}

void BuildingArena::destroy(std::size_t cell) {
  at(cell)->~Building();
  codes[handle_of(cell)] = 0;
}

Building& BuildingArena::remake(std::size_t cell, int population) {
  Building& old = *building_in(cell);
  const std::array<Building::Handle, Building::NEIGHBOR_SLOTS> neighbors = old.neighbors;
  const unsigned health = old.health;
  const unsigned gold_mines = old.gold_mines;
  const unsigned residential_slots = old.residential_slots;
  const BuildingKind& kind = *kind_at(cell);
  old.~Building();
  Building& made = kind.construct(slot(cell), Building::Place(handle_of(cell)), population);
  made.neighbors = neighbors;
  made.health = health;
  made.gold_mines = gold_mines;
  made.residential_slots = residential_slots;
  return made;
}
