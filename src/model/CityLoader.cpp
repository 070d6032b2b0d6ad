#include "CityLoader.h"

#include <array>
#include <utility>

CityLoader::CityLoader(int grid_size, int budget, int turn)
    : city(new City(grid_size, budget, turn)),
      column(static_cast<std::size_t>(grid_size)),
      by_kind(std::make_unique_for_overwrite<std::uint32_t[]>(CityGrid::SORT_CODES * column)),
      populations(std::make_unique_for_overwrite<int[]>(2 * column)),
      column_end(column),
      cells(city->grid.cells()) {}

void CityLoader::end_column() {
  if (x > 0) {
    make_column(x - 1, std::span(populations.get() + (x - 1) % 2 * column, column));
  }
  ++x;
  column_end += column;
}

std::unique_ptr<City> CityLoader::finish() {
  if (city == nullptr || cell < cells) {
    return nullptr;
  }
  // The last column, whose other side is the grid's edge.
  end_column();
  city->checked("loading the city", {0, 0}, true);
  return std::move(city);
}

void CityLoader::make_column(int x, std::span<const int> column_populations) {
  // Each building registers its own neighbours; since every building does, every link ends up
  // made in both directions. Each step writes only to the building at hand and reads the
  // neighbours' kinds from the arena. The building's figures are complete once its links are,
  // and are counted at once; the column's sums join the totals at its end, kept meanwhile
  // where nothing a building does can change them, so that the processor keeps them at hand.
  City& made = *city;
  const CityGrid& grid = made.grid;
  BuildingArena& buildings = made.grid.buildings();
  CityTotals& totals = made.totals;
  const std::size_t top = grid.cell_of({x, 0});
  CityTotals::Sums sums;
  grid.for_each_cell_in_column(
      x, std::span(by_kind.get(), CityGrid::SORT_CODES * column),
      [&](std::size_t cell, const BuildingKind& kind) {
        Building& building = buildings.make(cell, kind, made, column_populations[cell - top]);
        std::array<std::size_t, Building::NEIGHBOR_SLOTS> around{};
        std::size_t found = 0;
        grid.for_each_cell_around({x, static_cast<int>(cell - top)}, cell, [&](std::size_t next) {
          if (buildings.code_at(next) != 0) {
            around[found++] = next;
          }
        });
        buildings.link(cell, std::span(around).first(found));
        totals.count(sums, buildings, cell, building, 1);
      });
  totals.sums += sums;
}
