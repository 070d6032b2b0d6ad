#pragma once

#include <string>
#include <vector>

// What a terminal too small for the game shows instead of it: the longest of the notice's forms
// that fits whole, from the sentence that says what the game needs and what the terminal is, to
// "60 x 16 needed" and "60x16", every word whole.
class SmallTerminalNotice {
 public:
  // The notice for a terminal `rows` by `columns`, in at most `room` of its rows (the others
  // kept for a question); below it the key that quits, where a row is left.
  static std::vector<std::string> lines(int rows, int columns, int room);
};
