#pragma once

class Canvas;
class ScreenGame;

// The map of the full screen: a header line per digit of the column numbers, the frame, a row
// per line of cells with its number, the frame again; only the cells in view, with their real
// numbers, each painted by its building's category and the cursor in its own paint.
class MapLayout {
 public:
  // Only once the game has a city.
  static void draw(Canvas& canvas, const ScreenGame& game);
};
