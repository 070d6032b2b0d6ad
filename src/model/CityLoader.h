#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "BuildingKind.h"
#include "City.h"

// Rebuilds a city cell by cell, in the order of a saved city, and hands it over whole.
//
// The cells come column by column, each from its first row to its last. The city is handed over
// once every cell is in place, with every link between neighbours made and every total current.
//
// The city's memory is written in one pass, as the file is read. A cell's kind is noted as it
// comes; once the column after it is known too, a column's buildings are made in their slots,
// each linked to its neighbours and counted in the totals at once, while it is in the
// processor's cache. They are made kind by kind, so that each call goes where the one before
// it went, which the processor foresees.
class CityLoader {
 public:
  // A grid of 1 to City::MAX_LOADED_GRID_SIZE cells a side.
  CityLoader(int grid_size, int budget, int turn);

  // The next cell: empty when `kind` is null, otherwise a building of that kind; only
  // residential kinds keep the population, which is taken as given. Nothing once every cell
  // is placed. Inline: a large city places a million cells.
  void place_next(const BuildingKind* kind, int population) {
    if (cell == cells) {
      return;
    }
    city->grid.buildings().note(cell, kind);
    populations[waiting] = population;
    waiting = waiting + 1 == 2 * column ? 0 : waiting + 1;
    if (++cell == column_end) {
      end_column();
    }
  }
  // The city, once every cell has been placed; null before that.
  [[nodiscard]] std::unique_ptr<City> finish();

 private:
  // Makes the column before the one just placed, now that both its sides are known.
  void end_column();
  // The buildings of column x, whose cells and whose neighbours' cells are noted, made with
  // their populations (those of the column, from its first row), linked and counted.
  void make_column(int x, std::span<const int> column_populations);

  std::unique_ptr<City> city;
  std::size_t column;
  // Room to sort a column's buildings in, and the populations of the last two columns read,
  // column by column: taken once for every column.
  std::unique_ptr<std::uint32_t[]> by_kind;
  std::unique_ptr<int[]> populations;
  std::size_t waiting = 0;
  // The next cell to place, where its column ends, and where the grid ends.
  std::size_t cell = 0;
  std::size_t column_end;
  std::size_t cells;
  // The column of the next cell.
  int x = 0;
};
