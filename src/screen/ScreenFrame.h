#pragma once

#include <string>
#include <vector>

// What the terminal shows: a line of text per row, and beside each line its paint, a letter per
// byte that tells how the byte is drawn (the PAINT_ constants). The layout composes it, the
// terminal draws it.
struct ScreenFrame {
  static constexpr char PAINT_PLAIN = ' ';
  static constexpr char PAINT_HEALTH = 'h';
  static constexpr char PAINT_REVENUE = 'r';
  static constexpr char PAINT_HOMES = 'p';
  static constexpr char PAINT_CURSOR = '#';
  static constexpr char PAINT_REFUSAL = '!';

  std::vector<std::string> lines;
  std::vector<std::string> paint;
  // Where the terminal's own cursor stands while the player types an answer; -1 when hidden.
  int caret_row = -1;
  int caret_column = -1;
};
