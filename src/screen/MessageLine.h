#pragma once

class Canvas;
class ScreenGame;

// The message line: the question being asked and the answer typed so far, with the caret; or
// the question before quitting, or before a file is replaced; or the last message, in the paint
// of a refusal where it is one. A name a message quotes is cut in the middle where the line is
// too narrow for it, so that the words around it stay in view.
class MessageLine {
 public:
  static void draw(Canvas& canvas, const ScreenGame& game, int row, int columns);
  // The last message alone, as the row under a refused answer shows its reason.
  static void draw_told(Canvas& canvas, const ScreenGame& game, int row, int columns);
};
