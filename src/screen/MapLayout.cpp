#include "MapLayout.h"

#include <string>

#include "BuildingKind.h"
#include "Canvas.h"
#include "CityView.h"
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

// The cells of a row of the map, and the frame after them.
std::size_t cells_in_row(const ScreenGeometry::Map& geometry) {
  return static_cast<std::size_t>(geometry.view_columns) + 1;
}

int power_of_ten(int exponent) {
  int power = 1;
  while (exponent-- > 0) {
    power *= 10;
  }
  return power;
}

}  // namespace

void MapLayout::draw(Canvas& canvas, const ScreenGame& game) {
  const City& city = *game.get_city();
  const CityView view(city);
  const MapViewport& viewport = game.get_viewport();
  const ScreenGeometry::Map& geometry = viewport.geometry();
  const Coordinates origin = viewport.origin();
  const int label = geometry.label_width;
  const auto cells = static_cast<std::size_t>(geometry.view_columns);
  for (int line = 0; line < label; ++line) {
    // The column numbers' digits from the highest place down, blank before the first digit, as
    // the console's map writes the tens.
    const int place = power_of_ten(label - 1 - line);
    std::string header(static_cast<std::size_t>(label + 1), ' ');
    for (int i = 0; i < geometry.view_columns; ++i) {
      const int x = origin.x + i;
      header += x >= place || place == 1 ? static_cast<char>('0' + x / place % 10) : ' ';
    }
    canvas.put(line, 0, header);
  }
  const std::string frame =
      std::string(static_cast<std::size_t>(label), ' ') + "+" + std::string(cells, '-') + "+";
  canvas.put(label, 0, frame);
  const Coordinates cursor = game.get_cursor();
  // A row of cells at a time, each cell with its paint.
  std::string row_cells(cells_in_row(geometry), ' ');
  std::string paint(row_cells.size(), ScreenFrame::PAINT_PLAIN);
  for (int j = 0; j < geometry.view_rows; ++j) {
    const int y = origin.y + j;
    const int row = label + 1 + j;
    std::string number = std::to_string(y);
    canvas.put(row, 0,
               std::string(static_cast<std::size_t>(label) - number.size(), ' ') + number + "|");
    for (int i = 0; i < geometry.view_columns; ++i) {
      const Coordinates at{origin.x + i, y};
      const bool under_cursor = at.x == cursor.x && at.y == cursor.y;
      row_cells[static_cast<std::size_t>(i)] = view.map_cell(at);
      paint[static_cast<std::size_t>(i)] =
          under_cursor ? ScreenFrame::PAINT_CURSOR : paint_of(city.get_kind_at(at));
    }
    row_cells.back() = '|';
    paint.back() = ScreenFrame::PAINT_PLAIN;
    canvas.put(row, label + 1, row_cells, paint);
  }
  canvas.put(label + 1 + geometry.view_rows, 0, frame);
}
