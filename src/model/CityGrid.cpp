#include "CityGrid.h"

#include <cassert>

Building& CityGrid::place(const BuildingKind& kind, const Coordinates& at, const City& city,
                          int population) {
  Building& built = buildings_.make(cell_of(at), kind, city, population);
  for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
    neighbor.register_neighboring_building(&built);
    built.register_neighboring_building(&neighbor);
  });
  return built;
}

void CityGrid::remove(const Coordinates& at) {
  const std::size_t cell = cell_of(at);
  Building* doomed = buildings_.at(cell);
  for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
    // Links are made in pairs, so each of the two holds the other.
    [[maybe_unused]] const bool held = neighbor.deregister_neighboring_building(doomed);
    [[maybe_unused]] const bool held_back = doomed->deregister_neighboring_building(&neighbor);
    assert(held && held_back);
  });
  buildings_.destroy(cell);
}

CityGrid::ColumnCounts CityGrid::sort_column(int x, std::span<std::uint32_t> by_kind) const {
  // The buildings of one kind after those of another: each call on a building then goes where
  // the call before it went, which the processor foresees, where a random mix of kinds would
  // have it guess wrong at nearly every building.
  const auto column = static_cast<std::size_t>(side_);
  assert(by_kind.size() >= SORT_CODES * column);
  ColumnCounts count{};
  const std::size_t top = cell_of({x, 0});
  for (std::size_t cell = top; cell < top + column; ++cell) {
    const std::size_t code = buildings_.code_at(cell);
    by_kind[code * column + count[code]++] = static_cast<std::uint32_t>(cell);
    // The next column is fetched while this one is visited: its buildings are visited next,
    // and a mine here already asks its neighbour there for its population.
    if (cell + column < buildings_.size()) {
      buildings_.prefetch(cell + column);
    }
  }
  return count;
}
