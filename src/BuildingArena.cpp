#include "BuildingArena.h"

#include <algorithm>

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

void ask_for_large_pages(std::byte* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: where large pages are not available the block works the same.
  ::madvise(block, size, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace

BuildingArena::BuildingArena(std::size_t cells)
    : block_size(cells * SLOT_SIZE),
      block_alignment(block_size >= LARGE_PAGE ? LARGE_PAGE : SLOT_ALIGNMENT),
      types(cells, 0) {
  block_size = round_up(std::max(block_size, SLOT_SIZE), block_alignment);
  block = static_cast<std::byte*>(::operator new (block_size, std::align_val_t{block_alignment}));
  if (block_alignment == LARGE_PAGE) {
    ask_for_large_pages(block, block_size);
  }
}

BuildingArena::~BuildingArena() {
  // Releasing the block ends every building in it at once. Their destructors are not run one by
  // one: a building owns nothing but its slot, so they have nothing to do, and a large city
  // would otherwise spend its last moments on a million empty calls.
  ::operator delete (block, std::align_val_t{block_alignment});
}

Building& BuildingArena::make(std::size_t cell, const BuildingKind& kind, const City& city,
                              int population) {
  Building& made = kind.construct(slot(cell), city, population);
  types[cell] = static_cast<std::uint8_t>(kind.type);
  return made;
}

void BuildingArena::destroy(std::size_t cell) {
  at(cell)->~Building();
  types[cell] = 0;
}
