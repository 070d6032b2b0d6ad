#pragma once

class Canvas;
class ScreenGame;

// The map of the full screen: the frame, whose top edge numbers the columns, a row per line of
// cells with its number, the frame again; only the cells in view, with their real numbers, each
// painted by its building's category and the cursor in its own paint. Where the map goes on
// beyond the view, its frame says which way: ^ on the top edge, v on the bottom one, < and > on
// the sides. An overlay on shows its characters in place of the cells it speaks of. The
// terminal's cursor stands on the cursor's cell while the map is played.
class MapLayout {
 public:
  // Only once the game has a city.
  static void draw(Canvas& canvas, const ScreenGame& game);
};
