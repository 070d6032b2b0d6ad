#pragma once

#include <optional>
#include <string>
#include <vector>

#include "City.h"

class ScreenGame;

// What the terminal shows: a line of text per row, and beside each line its paint, a letter
// per byte that tells how the byte is drawn (see the PAINT_ constants).
struct ScreenFrame {
  std::vector<std::string> lines;
  std::vector<std::string> paint;
  // Where the terminal's own cursor stands while the player types an answer; -1 when hidden.
  int caret_row = -1;
  int caret_column = -1;
};

// Composes the screen of the full-screen game from its state, as plain text: the map with its
// labels and the cursor, the status and the information of the building under the cursor
// beside it, the message line and the key hints; or the start screen, or the help. Only what
// is in view is composed, so a frame costs what the terminal holds, however large the city.
class ScreenLayout {
 public:
  static constexpr char PAINT_PLAIN = ' ';
  static constexpr char PAINT_HEALTH = 'h';
  static constexpr char PAINT_REVENUE = 'r';
  static constexpr char PAINT_HOMES = 'p';
  static constexpr char PAINT_CURSOR = '#';
  static constexpr char PAINT_REFUSAL = '!';

  // The smallest terminal the game is played on; a smaller one is told so.
  static constexpr int MIN_ROWS = 16;
  static constexpr int MIN_COLUMNS = 60;
  // The room kept right of the map for the status and the building's information.
  static constexpr int PANEL_WIDTH = 44;

  // Where the map stands on a terminal of this size: the width of the row labels (as many
  // header lines label the columns), and how many columns and rows of cells are in view.
  struct MapGeometry {
    int label_width;
    int view_columns;
    int view_rows;
  };
  static MapGeometry map_geometry(int grid_size, int rows, int columns);
  static bool fits(int rows, int columns) { return rows >= MIN_ROWS && columns >= MIN_COLUMNS; }

  static ScreenFrame compose(const ScreenGame& game);
  // The cell shown at a position of the terminal, if the map shows one there.
  static std::optional<City::Coordinates> cell_at(const ScreenGame& game, int row, int column);

  // The help screen: the keys, then each kind's letter, price and rule, broken to the width.
  static std::vector<std::string> help_lines(int columns);
  // Whether to paint in colour: not when NO_COLOR is set to anything but the empty string,
  // nor on a dumb terminal. Either may be null, for a variable that is not set.
  static bool wants_colour(const char* no_color, const char* term);
};
