#pragma once

// Where the parts of the full-screen game stand on a terminal of a given size: whether the game
// fits at all, how much of the map is in view, and how the message line shares its columns
// between a question and its answer. Both the game (which scrolls the map and the answer, and
// finds the cell a click lands on) and the layout (which draws them) read it here.
class ScreenGeometry {
 public:
  // The smallest terminal the game is played on; a smaller one is told so.
  static constexpr int MIN_ROWS = 16;
  static constexpr int MIN_COLUMNS = 60;
  // The room kept right of the map for the status and the building's information.
  static constexpr int PANEL_WIDTH = 44;

  // The row of the map's top edge, which carries the columns' numbers; the cells begin below it.
  static constexpr int MAP_TOP = 0;
  static constexpr int FIRST_MAP_ROW = MAP_TOP + 1;

  // Where the map stands: the width of the row labels, and how many columns and rows of cells
  // are in view.
  struct Map {
    int label_width;
    int view_columns;
    int view_rows;
  };
  static Map map(int grid_size, int rows, int columns);

  // The message line while a question is asked: the columns the question takes (its end, where
  // it is too long to leave the answer room), and those of the view of the answer beside it,
  // which keeps at least LEAST_ANSWER_COLUMNS where the terminal has them. The last column is
  // left for the caret.
  static constexpr int LEAST_ANSWER_COLUMNS = 20;
  struct Prompt {
    int question_columns;
    int answer_columns;
  };
  static Prompt prompt(int question_columns, int columns);
  static bool fits(int rows, int columns) { return rows >= MIN_ROWS && columns >= MIN_COLUMNS; }
};
