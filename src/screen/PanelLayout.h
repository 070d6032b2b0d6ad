#pragma once

class Canvas;
class ScreenGame;

// The panel beside the map: the status, where the city is saved and whether it changed since,
// what the next turn will really do, the cell under the cursor with its building's information,
// and the preview of what each action there would do; every line broken to the room there is.
class PanelLayout {
 public:
  // From column `left` to the terminal's `columns`, down to the row before `bottom`. Only once
  // the game has a city.
  static void draw(Canvas& canvas, const ScreenGame& game, int left, int bottom, int columns);
};
