#pragma once

#include <optional>

#include "Coordinates.h"
#include "ScreenGeometry.h"

// The part of the map in view: the cell at its top left, and how much of a city's map a terminal
// of a given size shows (ScreenGeometry). It scrolls as little as keeps a cell in view, and never
// past the map's end; a view made larger shows as much of the map as it can hold.
class MapViewport {
 public:
  // The map of a city `grid_size` cells a side on a terminal of `rows` by `columns`: the view
  // keeps its first cell as far as the map allows.
  void fit(int grid_size, int rows, int columns);
  // Back to the map's first cell.
  void reset() { first = {0, 0}; }

  const ScreenGeometry::Map& geometry() const { return map; }
  // The cell at the top left of the view, and how many columns and rows of cells are in view.
  const Coordinates& origin() const { return first; }
  int columns() const { return map.view_columns; }
  int rows() const { return map.view_rows; }

  // Scrolls the least that brings the cell into view.
  void follow(const Coordinates& at);
  // Begins the view at the cell, or as near to it as the map's ends allow.
  void scroll_to(const Coordinates& at);
  // The cell that the view shows at a place of the terminal, if it shows one there.
  std::optional<Coordinates> cell_at(int row, int column) const;

 private:
  int grid_size = 0;
  ScreenGeometry::Map map{};
  Coordinates first{0, 0};
};
