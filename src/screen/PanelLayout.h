#pragma once

class Canvas;
class ScreenGame;

// The panel beside the map: the list of best cells while it is open, the legend of the overlay
// on, the status, where the city is saved and whether it changed since, what the next turn will
// really do, the advisor's line where growth stopped or the budget lies idle, the cell under the
// cursor with its building's information (and what a home's quota is, in the long one), and the
// preview of what each action there would do; every line broken to the room there is, the
// legend's and the advisor's in the longest of their forms that holds on one line.
class PanelLayout {
 public:
  // From column `left` to the terminal's `columns`, down to the row before `bottom`. Only once
  // the game has a city.
  static void draw(Canvas& canvas, const ScreenGame& game, int left, int bottom, int columns);
};
