#include "MapLayout.h"

#include <string>

#include "BuildingKind.h"
#include "Canvas.h"
#include "CityView.h"
#include "OverlayView.h"
#include "ScreenGame.h"

namespace {

char paint_of(const BuildingKind* kind) {
  if (kind == nullptr) {
    return ScreenFrame::PAINT_PLAIN;
  }
  switch (kind->category) {
    case Building::HEALTH:
      return ScreenFrame::PAINT_HEALTH;
    case Building::REVENUE:
      return ScreenFrame::PAINT_REVENUE;
    case Building::RESIDENTIAL:
      return ScreenFrame::PAINT_HOMES;
  }
  return ScreenFrame::PAINT_PLAIN;
}

// The map's top edge, which numbers the columns in view: the first column's number, then every
// tenth column's where it fits, each past the end of the one before, in `fill` elsewhere.
std::string top_edge(int first, int columns, char fill) {
  std::string edge(static_cast<std::size_t>(columns), fill);
  int free = 0;
  for (int i = 0; i < columns; ++i) {
    const int x = first + i;
    if ((i == 0 || x % 10 == 0) && i >= free) {
      const std::string number = std::to_string(x);
      if (i + static_cast<int>(number.size()) <= columns) {
        edge.replace(static_cast<std::size_t>(i), number.size(), number);
        free = i + static_cast<int>(number.size()) + 1;
      }
    }
  }
  return edge;
}

}  // namespace

void MapLayout::draw(Canvas& canvas, const ScreenGame& game) {
  const City& city = *game.get_city();
  const CityView view(city);
  const MapViewport& viewport = game.get_viewport();
  const ScreenGeometry::Map& geometry = viewport.geometry();
  const Coordinates origin = viewport.origin();
  const int label = geometry.label_width;
  const int size = city.get_grid_size();
  // The frame says where the map goes on beyond the view: ^ above, v below, < left, > right.
  const bool above = origin.y > 0;
  const bool below = origin.y + geometry.view_rows < size;
  const bool left = origin.x > 0;
  const bool right = origin.x + geometry.view_columns < size;
  const std::string margin(static_cast<std::size_t>(label), ' ');
  canvas.put(ScreenGeometry::MAP_TOP, 0,
             margin + "+" + top_edge(origin.x, geometry.view_columns, above ? '^' : '-') + "+");

  // An overlay's character replaces the map's letter where it says something of the cell.
  const MapOverlay::Figures* figures = game.get_overlay().figures();
  const OverlayView::Shown* shown = game.get_overlay().view();
  const auto overlaid = [&](const Coordinates& at) -> char {
    if (figures == nullptr || shown == nullptr || !figures->area.contains(at)) {
      return '\0';
    }
    return shown->cells[static_cast<std::size_t>(at.y - figures->area.origin.y) *
                            static_cast<std::size_t>(figures->area.columns) +
                        static_cast<std::size_t>(at.x - figures->area.origin.x)];
  };

  const Coordinates cursor = game.get_cursor();
  // A row of cells at a time, each cell with its paint, and the frame after them.
  std::string row_cells(static_cast<std::size_t>(geometry.view_columns) + 1, ' ');
  std::string paint(row_cells.size(), ScreenFrame::PAINT_PLAIN);
  for (int j = 0; j < geometry.view_rows; ++j) {
    const int y = origin.y + j;
    const int row = ScreenGeometry::FIRST_MAP_ROW + j;
    const std::string number = std::to_string(y);
    canvas.put(row, 0,
               std::string(static_cast<std::size_t>(label) - number.size(), ' ') + number +
                   (left ? "<" : "|"));
    for (int i = 0; i < geometry.view_columns; ++i) {
      const Coordinates at{origin.x + i, y};
      const bool under_cursor = at.x == cursor.x && at.y == cursor.y;
      const char over = overlaid(at);
      row_cells[static_cast<std::size_t>(i)] = over != '\0' ? over : view.map_cell(at);
      paint[static_cast<std::size_t>(i)] =
          under_cursor ? ScreenFrame::PAINT_CURSOR : paint_of(city.get_kind_at(at));
    }
    row_cells.back() = right ? '>' : '|';
    paint.back() = ScreenFrame::PAINT_PLAIN;
    canvas.put(row, label + 1, row_cells, paint);
  }
  canvas.put(ScreenGeometry::FIRST_MAP_ROW + geometry.view_rows, 0,
             margin + "+" +
                 std::string(static_cast<std::size_t>(geometry.view_columns), below ? 'v' : '-') +
                 "+");
  // The terminal's cursor on the cell being played, where screen readers and braille displays
  // follow it; a question moves it to its caret.
  if (game.get_mode() == ScreenGame::Mode::PLAY ||
      game.get_mode() == ScreenGame::Mode::BEST_CELLS) {
    canvas.place_caret(ScreenGeometry::FIRST_MAP_ROW + cursor.y - origin.y,
                       label + 1 + cursor.x - origin.x);
  }
}
