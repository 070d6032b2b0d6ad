#pragma once

// Whether the terminal is painted in colour, as its environment asks: not when NO_COLOR is set
// to anything but the empty string, nor on a dumb terminal (TERM=dumb).
class ColourChoice {
 public:
  // The two variables' values; either may be null, for a variable that is not set.
  static bool wanted(const char* no_color, const char* term);
  // As this program's environment asks.
  static bool wanted();
};
