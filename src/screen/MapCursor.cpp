/*
 * Turns keys into moves of a cursor over a square grid and keeps the view around it. Key and click
 * moves end in place, which ignores cells off the grid and has the view follow; the wheel works
 * the other way, moving the view first and then pulling the cursor in. fit must give a positive
 * size before any press, as step clamps to the grid's last cell.
 */
#include "MapCursor.h"

#include <algorithm>
#include <optional>

#include "ScreenKeys.h"

void MapCursor::fit(int size, int rows, int columns) {
  grid_size = size;
  viewport.fit(size, rows, columns);
  viewport.follow(cursor);
}

void MapCursor::reset() {
  cursor = {0, 0};
  viewport.reset();
}

bool MapCursor::press(const ScreenKey& key) {
  if (const std::optional<ScreenKeys::Move> moved = ScreenKeys::move_of(key)) {
    step(moved->dx, moved->dy);
    return true;
  }
  switch (key.code) {
    case ScreenKey::PAGE_UP:
      step(0, -viewport.rows());
      return true;
    case ScreenKey::PAGE_DOWN:
      step(0, viewport.rows());
      return true;
    case ScreenKey::HOME:
      place({0, cursor.y});
      return true;
    case ScreenKey::END:
      place({grid_size - 1, cursor.y});
      return true;
    case ScreenKey::MOUSE:
      break;
    default:
      return false;
  }
  // Releases count as handled though they do nothing, and so do clicks outside the cells in view.
  if (!key.mouse.pressed) {
    return true;
  }
  switch (key.mouse.button) {
    case ScreenKey::Button::LEFT:
      if (const std::optional<Coordinates> cell =
              viewport.cell_at(key.mouse.row, key.mouse.column)) {
        place(*cell);
      }
      return true;
    case ScreenKey::Button::WHEEL_UP:
      scroll_rows(-WHEEL_ROWS);
      return true;
    case ScreenKey::Button::WHEEL_DOWN:
      scroll_rows(WHEEL_ROWS);
      return true;
    default:
      return true;
  }
}

void MapCursor::place(const Coordinates& at) {
  if (at.x >= 0 && at.x < grid_size && at.y >= 0 && at.y < grid_size) {
    cursor = at;
    viewport.follow(cursor);
  }
}

void MapCursor::step(int dx, int dy) {
  const int last = grid_size - 1;
  // In a grid of 100, a step of 10 from 95 lands on 99; unclamped, place would ignore it.
  place({std::clamp(cursor.x + dx, 0, last), std::clamp(cursor.y + dy, 0, last)});
}

void MapCursor::scroll_rows(int dy) {
  viewport.scroll_to({viewport.origin().x, viewport.origin().y + dy});
  // The cursor stays on the map in view, as near as it can to where it was.
  const int first = viewport.origin().y;
  // With 20 rows in view from row 10 and the cursor on 11, scrolling down 3 puts the view's start
  // and the cursor on 13.
  cursor.y = std::clamp(cursor.y, first, first + std::max(viewport.rows(), 1) - 1);
}
