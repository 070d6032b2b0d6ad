#pragma once

#include <limits>
#include <string>
#include <vector>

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

  static ScreenFrame compose(const ScreenGame& game);
  // The help screen: the keys, a question's keys, the chart, the status, how a home grows and
  // each kind's letter, price and rule, every line broken to the width.
  static std::vector<std::string> help_lines(int columns);
  // The hint line of the map, for a terminal `columns` wide: the kinds' letters, then each
  // command's key and word in the order of the table of keys, which is their order of
  // importance. Each hint is whole or left out: "? keys" and "q quit" stay first, then the kinds,
  // then the commands as far as they fit; the kinds' prices show only where every hint does.
  static std::string map_hints(int columns = std::numeric_limits<int>::max());
  // The notice of a terminal too small for the game, `rows` by `columns`, in at most `room` of
  // its rows (the others kept for a question): the longest of its forms that fits whole, from
  // the sentence that says what the game needs and what the terminal is, to "60 x 16 needed"
  // and "60x16"; and below it the key that quits, where a row is left.
  static std::vector<std::string> too_small_notice(int rows, int columns, int room);
  // Whether to paint in colour: not when NO_COLOR is set to anything but the empty string,
  // nor on a dumb terminal. Either may be null, for a variable that is not set.
  static bool wants_colour(const char* no_color, const char* term);
};
