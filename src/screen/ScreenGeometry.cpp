#include "ScreenGeometry.h"

#include <algorithm>

namespace {

int digits_of(int number) {
  int digits = 1;
  for (; number >= 10; number /= 10) {
    ++digits;
  }
  return digits;
}

}  // namespace

ScreenGeometry::Map ScreenGeometry::map(int grid_size, int rows, int columns) {
  Map geometry{};
  geometry.label_width = std::max(2, digits_of(std::max(grid_size - 1, 0)));
  // Left of the cells the labels and a frame; right of them a frame, a gap and the panel.
  const int room_across = columns - geometry.label_width - 2 - 2 - PANEL_WIDTH;
  // Above the cells the frame, which numbers the columns; below them a frame, the message line
  // and the hints.
  const int room_down = rows - FIRST_MAP_ROW - 1 - 2;
  geometry.view_columns = std::clamp(room_across, 0, grid_size);
  geometry.view_rows = std::clamp(room_down, 0, grid_size);
  return geometry;
}

ScreenGeometry::Prompt ScreenGeometry::prompt(int question_columns, int columns) {
  const int room = std::max(columns - 1, 1);
  const int question = std::min(question_columns, std::max(room - LEAST_ANSWER_COLUMNS, 0));
  return {question, std::max(room - question, 1)};
}
