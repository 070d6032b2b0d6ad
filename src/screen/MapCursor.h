#pragma once

#include "Coordinates.h"
#include "MapViewport.h"
#include "ScreenKey.h"

// The cursor on the map, and the part of the map in view, which follows it: the arrows and the
// keypad move it a cell or ten, PgUp and PgDn a screenful, Home and End to either end of its row,
// a click to the cell clicked; the wheel scrolls the view by rows, and the cursor comes along only
// as far as it must to stay in view.
class MapCursor {
 public:
  // The map of a city `grid_size` cells a side on a terminal of `rows` by `columns`: the view
  // keeps its place as far as the map allows, and the cursor in view.
  void fit(int grid_size, int rows, int columns);
  // The cursor and the view back at the map's first cell.
  void reset();

  // Does what a key of the map's moves asks; false for any other key.
  bool press(const ScreenKey& key);
  // The cursor on a cell of the map, the view following it.
  void place(const Coordinates& at);
  // The view from the cell, or as near to it as the map's ends allow; the cursor stays where it is.
  void show_from(const Coordinates& first) { viewport.scroll_to(first); }

  const Coordinates& at() const { return cursor; }
  const MapViewport& view() const { return viewport; }

 private:
  // The wheel scrolls the map by this many rows.
  static constexpr int WHEEL_ROWS = 3;
  void step(int dx, int dy);
  void scroll_rows(int dy);

  int grid_size = 0;
  Coordinates cursor{0, 0};
  MapViewport viewport;
};
