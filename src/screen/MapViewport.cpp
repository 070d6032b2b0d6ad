/*
 * Keeps a window on a square map and finds the cell behind a place on the terminal. fit stores the
 * size and geometry before it scrolls, since scroll_to clamps against both. Apart from reset,
 * changes of the first cell go through scroll_to.
 */
#include "MapViewport.h"

#include <algorithm>

namespace {

// The first cell of a view of `room` cells along an axis of `size`, held within the axis.
int held(int first, int room, int size) {
  // With size 50 and room 20 the last start is 30, so 45 becomes 30; a map smaller than the view
  // starts at 0.
  return std::clamp(first, 0, std::max(size - std::max(room, 1), 0));
}

}  // namespace

void MapViewport::fit(int size, int rows, int columns) {
  grid_size = size;
  map = ScreenGeometry::map(size, rows, columns);
  scroll_to(first);
}

void MapViewport::follow(const Coordinates& at) {
  auto follow = [](int& origin, int cell, int room) {
    room = std::max(room, 1);
    if (cell < origin) {
      origin = cell;
    } else if (cell >= origin + room) {
      // From origin 10 with room 20, cell 35 gives 16, which makes it the last cell shown.
      origin = cell - room + 1;
    }
  };
  Coordinates next = first;
  follow(next.x, at.x, map.view_columns);
  follow(next.y, at.y, map.view_rows);
  scroll_to(next);
}

void MapViewport::scroll_to(const Coordinates& at) {
  first = {held(at.x, map.view_columns, grid_size), held(at.y, map.view_rows, grid_size)};
}

std::optional<Coordinates> MapViewport::cell_at(int row, int column) const {
  // The row's label and one frame character stand left of the cells.
  const int i = column - (map.label_width + 1);
  const int j = row - ScreenGeometry::FIRST_MAP_ROW;
  if (i < 0 || i >= map.view_columns || j < 0 || j >= map.view_rows) {
    return std::nullopt;
  }
  return Coordinates{first.x + i, first.y + j};
}
