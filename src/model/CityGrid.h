#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "Coordinates.h"

class City;

// The cells of a city and the links between neighbours, and the passes that visit them in the
// grid's fixed orders.
//
// Each cell of a square grid is empty or holds a building, linked both ways with the buildings
// beside it. Cells are numbered column by column: all rows of column 0, then those of column 1, and
// so on, as a save lists them and as the arena keeps their buildings.
class CityGrid {
 public:
  // A pass that visits a column kind by kind sorts its cells by code (0 for an empty cell)
  // first, in room for every code of a column: SORT_CODES times the column's cells.
  static constexpr std::size_t SORT_CODES = BuildingKind::ALL.size() + 1;
  // The largest side a grid may have (City::MAX_LOADED_GRID_SIZE says why): a pass keeps room
  // for a column of it on the stack.
  static constexpr int MAX_SIDE = 1000;
  static constexpr std::size_t SORT_ROOM = SORT_CODES * MAX_SIDE;

  // A grid of 1 to MAX_SIDE cells a side, all empty; std::bad_alloc when the memory left cannot
  // hold it.
  explicit CityGrid(int side)
      : buildings_(static_cast<std::size_t>(side) * static_cast<std::size_t>(side)), side_(side) {}

  int side() const { return side_; }
  std::size_t cells() const { return buildings_.size(); }
  bool is_inside(const Coordinates& at) const {
    return at.x >= 0 && at.x < side_ && at.y >= 0 && at.y < side_;
  }
  // The number of a cell inside the grid.
  std::size_t cell_of(const Coordinates& at) const {
    return static_cast<std::size_t>(at.x) * static_cast<std::size_t>(side_) +
           static_cast<std::size_t>(at.y);
  }
  Coordinates coordinates_of(std::size_t cell) const {
    const auto column = static_cast<std::size_t>(side_);
    return {static_cast<int>(cell / column), static_cast<int>(cell % column)};
  }
  // The building at the position; null for an empty cell or a position outside the grid.
  Building* at(const Coordinates& at) const {
    return is_inside(at) ? buildings_.at(cell_of(at)) : nullptr;
  }
  const BuildingKind* kind_at(const Coordinates& at) const {
    return is_inside(at) ? buildings_.kind_at(cell_of(at)) : nullptr;
  }
  // The buildings by cell, and each cell's kind.
  BuildingArena& buildings() { return buildings_; }
  const BuildingArena& buildings() const { return buildings_; }

  // Calls visit(cell) for the cells next to a position inside the grid, in the fixed order
  // (left, right, above, below), skipping positions off the grid; empty cells too. Every link
  // between neighbours is made and broken in this order.
  template <typename Visit>
  void for_each_cell_around(const Coordinates& at, Visit visit) const {
    for_each_cell_around(at, cell_of(at), visit);
  }
  // The same, for the cell of the position, known already.
  template <typename Visit>
  void for_each_cell_around(const Coordinates& at, std::size_t cell, Visit visit) const {
    const auto column = static_cast<std::size_t>(side_);
    if (at.x > 0) {
      visit(cell - column);
    }
    if (at.x < side_ - 1) {
      visit(cell + column);
    }
    if (at.y > 0) {
      visit(cell - 1);
    }
    if (at.y < side_ - 1) {
      visit(cell + 1);
    }
  }
  // Calls visit(building, cell) for the buildings next to a position, in the same order,
  // skipping empty cells.
  template <typename Visit>
  void for_each_neighbor(const Coordinates& at, Visit visit) const {
    for_each_cell_around(at, [&](std::size_t next) {
      if (Building* neighbor = buildings_.at(next)) {
        visit(*neighbor, next);
      }
    });
  }

  // The cells of column x sorted by the code of what is built there, or noted to be: a column's
  // worth of room in `by_kind` for each code, from 0 (empty), each holding its cells down the
  // column. Gives how many cells each code has.
  using ColumnCounts = std::array<std::size_t, SORT_CODES>;
  ColumnCounts sort_column(int x, std::span<std::uint32_t> by_kind) const;
  // Calls visit(cell, kind) for every cell of column x that is built, or noted to be, kind by
  // kind, each kind down the column. `by_kind` is room for SORT_CODES times a column's cells.
  template <typename Visit>
  void for_each_cell_in_column(int x, std::span<std::uint32_t> by_kind, Visit visit) const {
    const ColumnCounts count = sort_column(x, by_kind);
    const auto column = static_cast<std::size_t>(side_);
    for (std::size_t code = 1; code < SORT_CODES; ++code) {
      const BuildingKind& kind = BuildingKind::of(static_cast<Building::Type>(code));
      for (std::size_t i = 0; i < count[code]; ++i) {
        visit(by_kind[code * column + i], kind);
      }
    }
  }
  // Calls visit(cell, building) for every building, column by column, each column kind by
  // kind. Its room is on the stack: a pass that reads the city needs no memory, so that what
  // follows an action (its outlook) cannot fail once the action is done.
  template <typename Visit>
  void for_each_building(Visit visit) const {
    std::array<std::uint32_t, SORT_ROOM> by_kind;
    for (int x = 0; x < side_; ++x) {
      for_each_cell_in_column(x, by_kind, [&](std::size_t cell, const BuildingKind&) {
        visit(cell, *buildings_.at(cell));
      });
    }
  }

  // Makes a building of the kind, in the city given, at an empty cell inside the grid, linked
  // both ways with each neighbour: the neighbour registers it, then it registers the neighbour.
  Building& place(const BuildingKind& kind, const Coordinates& at, const City& city,
                  int population);
  // Its inverse: unlinks the building at an occupied cell from each neighbour, both ways, and
  // destroys it.
  void remove(const Coordinates& at);

 private:
  BuildingArena buildings_;
  int side_;
};
