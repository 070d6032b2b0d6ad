#pragma once

#include "ScreenFrame.h"

class ScreenGame;

// Composes the screen of the full-screen game from its state, as plain text: the map with the
// panel beside it, the message line and the key hints; or the start screen, the help or the
// chart; or, on a terminal too small for the game, the notice that says so. Each part is drawn
// by a unit of its own; only what is in view is composed, so a frame costs what the terminal
// holds, however large the city. The game's view (where the answer, the chart and the help are
// scrolled to) is settled before, by the game itself: composing changes nothing.
class ScreenLayout {
 public:
  static ScreenFrame compose(const ScreenGame& game);
};
